#include "game/screens/room/AboutDialog.h"

#include <cstdio>

#include "duvo/core/xError.h"
#include "duvo/io/xFile.h"
#include "game/core/xPump.h"
#include "game/startup/ReadFileVersion.h"

namespace {
AboutDialogViewFactory factory = &MakeAboutDialogWindow;
std::unique_ptr<AboutDialogView> open;
// A view whose window went is kept until the next Show: it may still be
// running its own notice when it tells us.
std::unique_ptr<AboutDialogView> stale;
bool destroying = false;
}  // namespace

void SetAboutDialogViewFactory(AboutDialogViewFactory f) { factory = f ? f : &MakeAboutDialogWindow; }

bool AboutDialog::IsOpen() { return open != nullptr; }

plat::HWND AboutDialog::Window() { return open ? open->Window() : nullptr; }

bool AboutDialog::HasKeyboard() { return open && open->HasKeyboard(); }

void AboutDialog::Show(plat::HWND parent) {
  if (open) return;
  stale.reset();
  open = factory(parent);
}

void AboutDialog::Close() {
  if (!open || destroying) return;
  destroying = true;
  // Kept until the next Show: Close may come from inside the dialog's own
  // procedure, which is still running.
  stale = std::move(open);
  xClearModelessDialog(stale->Window());
  stale->Destroy();
  destroying = false;
}

void AboutDialog::OnInitDialog(AboutDialogView& view) {
  // The game thread's pump gives it its keys: Enter presses OK.
  xSetModelessDialog(view.Window());
  xFileSpec path;
  if (xGuard([&] { path = xFileGetApplicationFileSpec(); })) xErrorCode = 0;
  int major = 0, minor = 0, build = 0, revision = 0;
  ReadFileVersion(path.c_str(), &major, &minor, &build, &revision, nullptr, 0, nullptr, 0, nullptr, 0);
  char version[48], number[16];
  std::snprintf(version, sizeof version, "%d.%d.%d", major, minor, build);
  std::snprintf(number, sizeof number, "%d", revision);
  view.SetItemText(ABOUT_ITEM_CLIENT_FILE, path.c_str());
  view.SetItemText(ABOUT_ITEM_CLIENT_VERSION, version);
  view.SetItemText(ABOUT_ITEM_CLIENT_BUILD, number);
  view.SetItemText(ABOUT_ITEM_SERVER_FILE, "?");
  view.SetItemText(ABOUT_ITEM_SERVER_VERSION, "?");
  view.SetItemText(ABOUT_ITEM_SERVER_BUILD, "?");
}

void AboutDialog::OnChar(int32_t character) {
  if (character == '/' || character == '?') Close();
}

void AboutDialog::OnCommand(int32_t item) {
  if (item == ABOUT_ITEM_OK) Close();
}

void AboutDialog::OnClose() {
  // A modeless dialog is destroyed, not ended: ending it would leave its
  // window and the handle behind, and no About dialog could open again.
  Close();
}

void AboutDialog::OnDestroy() {
  if (open) xClearModelessDialog(open->Window());
  if (!destroying) stale = std::move(open);
}
