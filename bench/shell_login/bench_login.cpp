// One login from the Login dialog's OK to signed in, through the shell
// (its checks, the binding, AuthLogin, the remembered password and the
// stamp, the logged-in notice), against the testbed on loopback; beside it
// the library's own login time, AuthLogin called directly with the same
// record through the same loaded library. The ratio is what the shell adds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "BenchMedians.h"
#include "ScriptedDialogs.h"
#include "TestShell.h"
#include "TestbedProcess.h"
#include "core/ShellSettings.h"
#include "login/AuthRecords.h"
#include "login/LoginControlIds.h"
#include "login/RememberedPasswords.h"
#include "login/TemplateDialogHost.h"
#include "plat/dialog_automation.h"
#include "plat/msgbox.h"
#include "login/ZEVloginDlg.h"
#include "login/ZEVloginMgr.h"

namespace {

using namespace shell::login_ids;
using shell_login_test::ControlsOf;
using shell_login_test::FakeDialogView;
using shell_login_test::ScriptedDialogHost;
using shell_login_test::TestShell;

struct Setup {
  authnettest::TestbedProcess server;
  TestShell shell{ZEV_AUTH_MODULE};
  ScriptedDialogHost dialogs;
  std::unique_ptr<shell::ZEVloginMgr> manager;
  bool ready = false;

  Setup() {
    if (!server.Running()) return;
    shell::SetRememberPass(true);
    manager = std::make_unique<shell::ZEVloginMgr>(shell, dialogs);
    manager->SetCommunity("ZEV");
    manager->AddDirServer({"127.0.0.1", server.dirPort});
    ready = manager->Authenticate("bench", "bench-pass", "ZEV", "", true) == 0;
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_ShellLogin(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("testbed not ready");
  for (auto _ : state) {
    shell::ZEVloginDlg dialog(s.manager.get(), "");
    FakeDialogView view(ControlsOf(kLoginTemplate));
    dialog.OnInitDialog(view);
    view.Type(kMemberName, "bench");
    view.Type(kPassword, "bench-pass");
    view.Click(dialog, 1);  // OK
    if (view.Result() != 1 ||
        s.manager->Authenticate(dialog.GetMemberName(), dialog.GetPassword(), "ZEV", "", false) != 0)
      return state.SkipWithError("login failed");
    s.shell.PostLoggedIn();
  }
}
BENCHMARK(BM_ShellLogin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The same through the real Login window on the login thread: the member
// name and password typed (not timed), then from pressing OK to the login
// thread's end, signed in.
void BM_ShellLoginWindow(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("testbed not ready");
  shell::TemplateDialogHost windows;
  uint64_t lastSerial = 0;
  for (auto _ : state) {
    shell::ZEVloginMgr manager(s.shell, windows);
    manager.SetCommunity("ZEV");
    manager.AddDirServer({"127.0.0.1", s.server.dirPort});
    manager.StartLoginThread();
    plat::DialogInfo login;
    while (plat::waitForDialog(static_cast<plat::UINT>(kLoginTemplate), 10000, &login) && login.serial <= lastSerial) {
    }
    if (login.serial <= lastSerial) return state.SkipWithError("no Login window");
    lastSerial = login.serial;
    if (!plat::typeIntoControl(login.hwnd, kMemberName, "bench") ||
        !plat::typeIntoControl(login.hwnd, kPassword, "bench-pass") || !plat::waitForDialogIdle(login.hwnd, 10000))
      return state.SkipWithError("typing failed");
    const auto start = std::chrono::steady_clock::now();
    (void)plat::pressDialogButton(login.hwnd, 1);
    if (manager.Wait(30000) != plat::WAIT_OBJECT_0 + 1 || !plat::recordedMessageBoxes().empty())
      return state.SkipWithError("login failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_ShellLoginWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_LibraryLogin(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("testbed not ready");
  plat::HMODULE library = plat::loadModule(ZEV_AUTH_MODULE);  // the same loaded library
  auto login = reinterpret_cast<zevauth::AuthLoginFn>(plat::getProcAddressByOrdinal(library, 3));
  std::vector<uint8_t> request = shell::MakeAuthLoginRequest("bench", "bench-pass", "ZEV", "", false);
  for (auto _ : state) {
    std::vector<uint8_t> result = shell::MakeAuthLoginResult();
    if (login(request.data(), result.data()) != 0) return state.SkipWithError("login failed");
  }
  plat::freeModule(library);
}
BENCHMARK(BM_LibraryLogin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The shell's own bookkeeping of one login, alone: the remembered password
// and the last-login stamp (two registry values, each written durably).
void BM_LoginBookkeeping(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("testbed not ready");
  for (auto _ : state) {
    shell::StorePlayerPassword("bench", "bench-pass", true);
    shell::StampPlayerLogin("bench");
  }
}
BENCHMARK(BM_LoginBookkeeping)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  // A settings folder of its own, and no session bus: the run touches no
  // real settings and keeps its password in a private file.
  std::string home = (std::filesystem::temp_directory_path() / "zev-bench-login-XXXXXX").string();
  if (!mkdtemp(home.data())) return 1;
  setenv("ZEV_HOME", home.c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  const int result = zevbench::runWithRatios(
      argc, argv, {{"shell / library, one login from OK to signed in", "BM_ShellLogin", "BM_LibraryLogin"},
       {"shell's Login window / library, from OK to signed in", "BM_ShellLoginWindow", "BM_LibraryLogin"}});
  TheSetup().manager.reset();
  std::filesystem::remove_all(home);
  return result;
}
