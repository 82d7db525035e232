// The main window: its creation, procedure, foreground check, painting and
// the display mode it is shown in.
#include "ads/AdHook.h"
#include "app/ShellApp.h"
#include "app/StartupMilestones.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "core/ShellVersion.h"
#include "html/HTMLDisplay.h"
#include "plat/cursor.h"
#include "plat/font.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/msgbox.h"
#include "plat/metrics.h"
#include "plat/queue.h"
#include "plat/text.h"
#include "plat/timer.h"
#include "plat/window.h"

namespace shell {
namespace {

constexpr const char* kMainWindowClass = "ZEVShell";
constexpr const char* kMainWindowTitle = "ZEVShell";
constexpr int kMainIcon = 108;
constexpr uintptr_t kForegroundTimer = 100;
constexpr plat::UINT kForegroundTimerMs = 150;
// A tick with this id only lowers inactiveLimit_; the foreground check itself runs on timer 100.
constexpr uintptr_t kQuickerForegroundTimer = 200;
constexpr int kQuickerInactiveLimit = 5;
constexpr plat::UINT kEscapeKey = 0x1B;

}  // namespace

// Returns false only when the window itself cannot be made: the result of registering the class is
// ignored, and a missing edit control is accepted. The style has no WS_VISIBLE, so the window
// stays hidden until something shows it.
bool ShellApp::CreateMainWindow() {
  const plat::HINSTANCE instance = ShellGetInstance();
  plat::WindowClass windowClass;
  windowClass.style = plat::CS_HREDRAW | plat::CS_VREDRAW;
  windowClass.windowProc = &ShellApp::MainWndProc;
  windowClass.instance = instance;
  windowClass.icon = plat::loadIcon(instance, plat::ResourceId(kMainIcon));
  windowClass.cursor = plat::loadCursor(nullptr, plat::IDC_ARROW);
  windowClass.className = kMainWindowClass;
  (void)plat::registerClass(windowClass);

  // A configuration without a size gets the size the full-screen mode uses.
  int width = ShellGetWidth(), height = ShellGetHeight();
  // One missing side replaces both, so 1024 by 0 does not keep its 1024.
  if (width <= 0 || height <= 0) width = DisplayModeKeeper::kDefaultWidth, height = DisplayModeKeeper::kDefaultHeight;
  plat::RECT rect{0, 0, width, height};
  plat::DWORD style = plat::WS_POPUP | plat::WS_CLIPCHILDREN;
  if (!ShellIsFullScreen()) {
    style |= plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_MINIMIZEBOX;
    if (!ShellIsNoResize()) style |= plat::WS_THICKFRAME | plat::WS_MAXIMIZEBOX;
    // The configured size is that of the client area; this grows the rectangle by the frame and
    // caption. Its left and top may turn negative, so only its width and height are used from here
    // on.
    plat::adjustWindowRectEx(&rect, style, 0, 0);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Preset to the window's own size, so that a failed query leaves x and y at 0. With a work
    // area of 1920 by 1040 at 0, 0 and a window of 806 by 629, x is 557 and y is 205.
    plat::RECT work{0, 0, w, h};
    plat::systemParametersInfo(plat::SPI_GETWORKAREA, 0, &work, 0);
    const int x = work.left + ((work.right - work.left) - w) / 2, y = work.top + ((work.bottom - work.top) - h) / 2;
    rect = plat::RECT{x, y, x + w, y + h};
  }
  plat::HWND window = plat::createWindow(0, kMainWindowClass, kMainWindowTitle, style, rect.left, rect.top,
                                         rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance,
                                         this);
  if (!window) return false;
  plat::setWindowLongPtr(window, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
  // Set only after creation, so messages handled inside createWindow still find it null and
  // FitDisplay returns at once for them.
  mainWindow_ = window;
  vimbo_ = std::make_unique<VimboLibrary>(window, options_.movieLoader);
  if (ShellIsFullScreen())
    plat::setWindowPos(window, plat::hwndTopmost(), 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE);
  (void)plat::setTimer(window, kForegroundTimer, kForegroundTimerMs, nullptr);
  // A hidden child of no size; RunStartup puts the display URL into it as its text.
  urlEdit_ = plat::createWindow(0, "EDIT", "", plat::WS_CHILD, 0, 0, 0, 0, window, nullptr, instance, nullptr);
  return true;
}

void ShellApp::FitDisplay() {
  plat::HWND window = mainWindow_;
  if (!window) return;
  plat::RECT client{};
  plat::getClientRect(window, &client);
  // A minimized window has no client area; the control then keeps the rectangle it had.
  if (client.right - client.left < 1) return;
  // Rectangles of the control are inclusive of their right and bottom edges.
  const html::RECT rect{0, 0, client.right - 1, client.bottom - 1};
  // A client area of 800 by 600 gives 0, 0, 799, 599.
  display_->SetRect(&rect);
}

void ShellApp::BringToFront() {
  plat::HWND window = mainWindow_;
  if (!window) return;
  plat::showWindow(window, plat::SW_RESTORE);
  ForceForeground(window);
}

// Undoes the hidden and disabled state RunStartup left the control in. It does not set
// displayEnabled_, which WM_PAINT and the banner mode test, so the caller has to.
void ShellApp::EnableDisplay() {
  FitDisplay();
  if (plat::HWND control = display_->GetHwnd()) {
    plat::enableWindow(control, true);
    display_->Show(true);
    display_->Redraw();
  }
  FitDisplay();
  buttonHook_.SetGameWindow(gameFrameHook_.GetGameWindow());
  LogMilestone("The display is enabled.");
}

// True also when no change was needed. On failure the message box holds up the calling thread
// until it is answered.
bool ShellApp::SetDisplayMode() {
  const DisplayModeKeeper::Result result = displayMode_.Apply(ShellIsFullScreen(), ShellGetWidth(), ShellGetHeight());
  const std::string caption = LoadShellString(113);
  const plat::UINT style = plat::MB_OK | plat::MB_ICONWARNING | plat::MB_SYSTEMMODAL;
  switch (result) {
    case DisplayModeKeeper::Result::kUnchanged:
    case DisplayModeKeeper::Result::kChanged:
      return true;
    case DisplayModeKeeper::Result::kDepthTooLow:
      plat::messageBox(mainWindow_, LoadShellString(114), caption, style);
      return false;
    case DisplayModeKeeper::Result::kRefused: {
      char text[256];
      // String 115 is itself the format and must take the width and then the height; text beyond
      // 255 characters is cut.
      std::snprintf(text, sizeof text, LoadShellString(115).c_str(), displayMode_.TargetWidth(),
                    displayMode_.TargetHeight());
      plat::messageBox(mainWindow_, text, caption, style);
      return false;
    }
  }
  return false;
}

void ShellApp::RestoreDisplayMode() { displayMode_.Restore(); }

// The result of the mode change is ignored: the window takes the configured size at 0, 0 even if
// the mode was refused.
void ShellApp::ReapplyDisplayMode() {
  SetDisplayMode();
  if (plat::HWND window = mainWindow_) {
    int width = ShellGetWidth(), height = ShellGetHeight();
    if (width <= 0 || height <= 0) width = DisplayModeKeeper::kDefaultWidth, height = DisplayModeKeeper::kDefaultHeight;
    plat::moveWindow(window, 0, 0, width, height, 1);
  }
}

// The object travels in the window's user data. WM_NCCREATE stores it from the creation parameter,
// so later messages of the creation already reach it. ShellApp's destructor clears it, after which
// a window still standing gets default handling only.
plat::LRESULT ShellApp::MainWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_NCCREATE) {
    const auto* create = reinterpret_cast<const plat::CREATESTRUCT*>(lParam);
    plat::setWindowLongPtr(window, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(create->createParams));
  }
  auto* app = reinterpret_cast<ShellApp*>(plat::getWindowLongPtr(window, plat::GWLP_USERDATA));
  if (!app) return plat::defWindowProc(window, message, wParam, lParam);
  return app->HandleMainMessage(window, message, wParam, lParam);
}

// Runs for every WM_SIZE, not only when the minimized state changes, so a plain resize also takes
// the second branch. Before the main window is shown, only active_ and the control's rectangle are
// updated.
void ShellApp::OnMinimized(bool minimized) {
  active_ = !minimized;
  const bool fullScreen = ShellIsFullScreen();
  if (minimized) {
    if (mainShown_ && adHook_) adHook_->Pause();
    if (fullScreen && mainShown_) {
      RestoreDisplayMode();
      const std::string name = gameFrameHook_.GetProductName();
      options_.dialogs->ShowBackToGame(name.empty() ? GameFrameHook::kDefaultProductName : name);
    }
  } else {
    if (mainShown_ && adHook_) adHook_->Resume(0);
    if (fullScreen && mainShown_) {
      ReapplyDisplayMode();
      options_.dialogs->HideBackToGame();
    }
  }
  FitDisplay();
}

// Compares who owns the foreground window with active_, and acts only after the two have disagreed
// for a while, so a brief switch of focus does not minimize a full-screen game.
void ShellApp::CheckForeground() {
  plat::HWND foreground = plat::getForegroundWindow();
  // Were the back-to-game window counted as the shell's own, merely showing it after a minimize
  // would bring the main window back.
  if (!foreground || foreground == options_.dialogs->BackToGameWindow()) return;
  const plat::DWORD process = plat::getWindowProcessId(foreground);
  if (process == 0) return;
  const bool ours = process == plat::getWindowProcessId(mainWindow_);
  if (ours == active_) {
    inactiveTicks_ = 0;
    return;
  }
  // The count is compared before it is raised: with a limit of 20 the 22nd disagreeing tick acts,
  // about 3.3 seconds at 150 ms each; with a limit of 5 it is the 7th, about 1 second. The next
  // agreeing tick resets the count.
  if (inactiveTicks_++ > inactiveLimit_) {
    active_ = ours;
    if (ShellIsFullScreen() && mainShown_)
      plat::showWindow(mainWindow_, ours ? plat::SW_RESTORE : plat::SW_MINIMIZE);
  }
}

void ShellApp::PaintMainWindow(plat::HWND window) {
  plat::PAINTSTRUCT paint;
  plat::HDC dc = plat::beginPaint(window, &paint);
  if (dc) {
    plat::fillRect(dc, &paint.paint, static_cast<plat::HBRUSH>(plat::getStockObject(plat::BLACK_BRUSH)));
    if (showSponsorBanner_) {
      static const char kBanner[] = "Downloading Sponsor Ad ...";
      plat::HFONT font = plat::createFont(28, 0, 0, 0, plat::FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
      // Without the font, the text is still drawn in the one the device context already has.
      plat::HGDIOBJ old = font ? plat::selectObject(dc, font) : nullptr;
      plat::setTextColor(dc, plat::rgb(255, 255, 255));
      plat::setBkMode(dc, plat::TRANSPARENT);
      plat::RECT client{};
      plat::getClientRect(window, &client);
      plat::SIZE size{};
      plat::getTextExtentPoint32(dc, kBanner, sizeof kBanner - 1, &size);
      // Centred by half the space left over: a text 300 wide in a client area of 800 starts at
      // 250. The length leaves out the terminating zero.
      plat::textOut(dc, (client.right - size.cx) / 2, (client.bottom - size.cy) / 2, kBanner, sizeof kBanner - 1);
      if (font) {
        // A font must not be deleted while it is selected, so the old one goes back first.
        plat::selectObject(dc, old);
        plat::deleteObject(font);
      }
    }
  }
  plat::endPaint(window, &paint);
}

// A case that breaks goes on to the default procedure; one that returns 0 keeps the message from
// it.
plat::LRESULT ShellApp::HandleMainMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                          plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_KEYDOWN:
      // Esc ends the splash movie but not the sponsor's, and is passed to the game in either case.
      if (wParam == kEscapeKey && splashPlaying_ && !sponsorPlaying_ && vimbo_) {
        LogMilestone("Esc ends the splash movie.");
        vimbo_->EndPlay();
      }
      ForwardToGame(message, wParam, lParam);
      break;
    case plat::WM_KEYUP:
    // Typed text reaches the window with the keyboard only as characters,
    // so they go on to the game with its keys.
    case plat::WM_CHAR:
    case plat::WM_ACTIVATE:
      ForwardToGame(message, wParam, lParam);
      break;
    case plat::WM_COMMAND:
      if (plat::HWND game = gameFrameHook_.GetGameWindow()) (void)plat::postMessage(game, message, wParam, lParam);
      break;
    case plat::WM_CLOSE:
      // Returning here keeps a refused close from the default procedure, which would destroy the
      // window.
      if (!gameFrameHook_.QueryClose()) return 0;
      LogMilestone("The main window closes.");
      // A movie ends with the window, however long it would have played:
      // its thread must end for the shell to end. It stops at once, before
      // the status window it would write to next goes with the services.
      mainClosing_ = true;
      if (vimbo_) vimbo_->Close();
      RestoreDisplayMode();
      plat::showWindow(window, plat::SW_HIDE);
      // Started before Stop, which runs on this thread and holds up its messages until it returns.
      // The break then lets the default procedure destroy the window, and WM_DESTROY requests the
      // quit.
      StartThread(shutdownDialogThread_, &ShellApp::ShutdownDialogThread);
      gameFrameHook_.Stop();
      break;
    case plat::WM_DESTROY:
      // Cleared so that later calls, from other threads too, see null and skip the window.
      mainWindow_ = nullptr;
      RequestQuit();
      break;
    case plat::WM_SIZE:
      OnMinimized(wParam == plat::SIZE_MINIMIZED);
      break;
    case plat::WM_PAINT:
      // With the display enabled and no banner wanted, the default procedure handles the paint.
      if (!showSponsorBanner_ && displayEnabled_) break;
      PaintMainWindow(window);
      return 0;
    case plat::WM_TIMER:
      if (wParam == kQuickerForegroundTimer) inactiveLimit_ = kQuickerInactiveLimit;
      if (wParam == kForegroundTimer) CheckForeground();
      return 0;
    case plat::WM_QUERYNEWPALETTE:
      display_->QueryNewPalette();
      break;
    case plat::WM_PALETTECHANGED:
      display_->PaletteChanged(static_cast<uintptr_t>(wParam));
      break;
    case WM_GAME_BUTTON_STATE:
      buttonHook_.SetEnabled(static_cast<int>(wParam), lParam != 0);
      return 0;
    case html::WM_PAGE_LOADED:
      LogMilestone(wParam ? "A page is shown." : "A page could not be loaded; the error page is shown.");
      gameFrameHook_.OnPageLoaded(wParam != 0);
      return 0;
    default:
      break;
  }
  return plat::defWindowProc(window, message, wParam, lParam);
}

}  // namespace shell
