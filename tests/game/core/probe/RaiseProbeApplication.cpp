// The application of the test build: the stand-in, plus a hook window that
// turns RAISE_PROBE_MESSAGE into a raise of its wParam.
#include "RaiseProbe.h"
#include "duvo/core/xError.h"
#include "game/core/StandInApplication.h"
#include "game/core/xPump.h"
#include "plat/messages.h"
#include "plat/window.h"

namespace {

constexpr const char* kHookClass = "ZantorRaiseProbeHook";

class RaiseProbeApplication : public StandInApplication {
 public:
  RaiseProbeApplication() {
    plat::WindowClass windowClass;
    windowClass.windowProc = &hookProc;
    windowClass.className = kHookClass;
    plat::registerClass(windowClass);
    hook_ = plat::createWindow(0, kHookClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (hook_) xSetHookWindow(hook_);
  }
  ~RaiseProbeApplication() override {
    if (hook_) {
      xClearHookWindow(hook_);
      plat::destroyWindow(hook_);
    }
    // The class points into this library, which the host may unload.
    plat::unregisterClass(kHookClass, nullptr);
  }

 private:
  static plat::LRESULT hookProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == WM_GAME_HOOK) {
      const auto* msg = reinterpret_cast<const plat::MSG*>(lParam);
      if (msg && msg->hwnd == nullptr && msg->message == RAISE_PROBE_MESSAGE) {
        xThrow(static_cast<int16_t>(msg->wParam));
        return 1;
      }
      return 0;
    }
    return plat::defWindowProc(hwnd, message, wParam, lParam);
  }

  plat::HWND hook_ = nullptr;
};

XApplication* makeRaiseProbe() { return new RaiseProbeApplication; }

// Installed when the host loads the module, before any game thread starts.
const bool installed = (xSetApplicationFactory(&makeRaiseProbe), true);

}  // namespace
