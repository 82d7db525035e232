// The game side of the drawing layer's wiring: the game thread tells the
// drawing layer its module, the shell's window and rectangle, its pump, the
// resource probe and the flushing before the game objects exist, and the
// library exports the screen window's procedure by name.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "duvo/gfx/WinScreenCanvas.h"
#include "duvo/gfx/xCanvasHost.h"
#include "game/core/ClientDLL.h"
#include "game/core/Desktop.h"
#include "game/core/GameThread.h"
#include "game/core/XApplication.h"
#include "plat/display.h"
#include "plat/module.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace {

std::atomic<bool> made{false};
xCanvasHost seen;

// Notes what the drawing layer was told when the game made its objects.
class NotingApplication : public XApplication {
 public:
  NotingApplication() {
    seen = xGetCanvasHost();
    made = true;
  }
  void Start() override {}
  void RunStep() override {}
  void Restart() override {}
  void Close() override {}
  void Activate(int16_t) override {}
  void Escape() override {}
};

const char* answer(const char* name) { return std::string(name) == "age" ? "30" : "7"; }

TEST(GameThreadHost, TheGameThreadTellsTheDrawingLayerWhereToDraw) {
  plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
  xSetApplicationFactory([]() -> XApplication* { return new NotingApplication; });
  plat::WindowClass wc;
  wc.className = "GameThreadHostShell";
  wc.windowProc = &plat::defWindowProc;
  plat::registerClass(wc);
  plat::HWND shell = plat::createWindow(0, "GameThreadHostShell", "shell", plat::WS_OVERLAPPED, 0, 0, 800, 600, nullptr,
                                        nullptr, nullptr, nullptr);
  ASSERT_NE(ClientDLLstart(nullptr, shell, 20, 30, 660, 510, "", 0, "player", nullptr, answer), 0);
  for (int i = 0; i < 500 && !made; ++i) {
    plat::waitForMessage(10);
  }
  ClientDLLstop();
  xSetApplicationFactory(nullptr);
  ASSERT_TRUE(made);
  EXPECT_EQ(seen.parent, shell);
  EXPECT_EQ(seen.left, 20);
  EXPECT_EQ(seen.top, 30);
  EXPECT_EQ(seen.right, 660);
  EXPECT_EQ(seen.bottom, 510);
  EXPECT_NE(seen.pumpOnce, nullptr);
  EXPECT_EQ(seen.lowResources, &xLowResources);
  EXPECT_TRUE(seen.flushAfterDrawing);
  plat::destroyWindow(shell);
}

TEST(GameThreadHost, TheLibraryExportsTheScreenWindowsProcedure) {
  const std::string path = std::string(ZEV_TEST_BINARY_DIR) + "/bin/Zantor.so";
  plat::HMODULE module = plat::loadModule(path);
  ASSERT_NE(module, nullptr) << path;
  EXPECT_NE(plat::getProcAddress(module, "WinScreenCanvas::WindowProc"), nullptr);
  EXPECT_NE(plat::getProcAddress(module, "ClientDLLstart"), nullptr);
  plat::freeModule(module);
}

}  // namespace
