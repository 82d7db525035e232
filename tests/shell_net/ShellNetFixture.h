#pragma once
// A shell folder and settings home per test, the views of the progress and
// error dialogs that remember what they showed, and an updater built on them.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "../shell_core/ShellTestHome.h"
#include "ShellNetPeers.h"
#include "core/DownloadProgressView.h"
#include "core/Updater.h"
#include "core/ZEVdownloadErrDlg.h"
#include "plat/registry.h"

namespace shell_net {

// The progress view of the tests: what the headless view keeps.
using RecordingProgressView = shell::HeadlessProgressView;

// What the error dialog was asked to show.
struct ErrorDialogLog {
  std::mutex mutex;
  std::vector<shell::DownloadErrorContent> shown;
};

class RecordingErrorView : public shell::DownloadErrorView {
 public:
  explicit RecordingErrorView(ErrorDialogLog& log) : log_(log) {}
  void RunModal(plat::HWND, const shell::DownloadErrorContent& content) override {
    std::lock_guard<std::mutex> guard(log_.mutex);
    log_.shown.push_back(content);
  }

 private:
  ErrorDialogLog& log_;
};

class ShellNetTest : public shell_test::ShellTestHome {
 protected:
  std::string Folder(const std::string& name) const { return home_ / name; }

  // A value of HKEY_LOCAL_MACHINE\Software\ZEV\ZEVshell.
  static void SetLimit(const char* name, plat::DWORD value) {
    plat::HKEY handle = nullptr;
    ASSERT_EQ(plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, "Software\\ZEV\\ZEVshell", plat::KEY_ALL_ACCESS, &handle,
                                 nullptr),
              plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::regSetValue(handle, name, plat::REG_DWORD, reinterpret_cast<const plat::BYTE*>(&value), 4),
              plat::ERROR_SUCCESS);
    plat::regCloseKey(handle);
  }

  // An updater whose views are the recording ones.
  std::unique_ptr<shell::Updater> MakeUpdater() {
    auto view = std::make_unique<RecordingProgressView>();
    progress_ = view.get();
    auto updater = std::make_unique<shell::Updater>(
        std::move(view), [this] { return std::make_unique<RecordingErrorView>(errors_); });
    int error = -1;
    EXPECT_TRUE(updater->Init(error));
    EXPECT_EQ(error, 0);
    return updater;
  }

  RecordingProgressView* progress_ = nullptr;
  ErrorDialogLog errors_;
};

}  // namespace shell_net
