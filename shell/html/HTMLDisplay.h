#pragma once
// HTMLDisplay: the shell's HTML control, one object per page or frame, each
// owning a child window of the class "Pagora_Ctrl". It fetches its page on a
// DownloadQueue of its own, parses it, lays it out, paints it through an
// offscreen bitmap with the web palette, scrolls, tracks the pointer over
// links and sends WM_PAGE_LOADED to its parent window when the page request
// has ended. A frameset page gets one child display per frame. Everything
// runs on the thread that owns the window; requests run on their own threads
// and are collected by a 125 ms timer.
//
// Departures, each a mend:
// - the thumb position of a scroll message is taken as the 32-bit track
//   position of the bar (a 16-bit one scrolls pages over 65535 pixels wrong);
// - a page step is the page less 24 pixels only when the page is taller than
//   that; a smaller page steps by itself (it used to step backwards);
// - every animation gets a timer id of its own, never one an earlier image
//   had, and a stopped animation's timer is killed;
// - a WM_PAGE_LOADED handler may navigate: the poll pass then ends without
//   touching the request it replaced;
// - links open through plat's link opener, which takes http and https only,
//   without a thread of its own (the opener starts and is not waited for);
// - a frameset page clears a hooked frame's part until a window covers it;
// - a poll pass takes the requests running when it began and lays out once
//   for all of them; while requests keep finishing, passes follow each other
//   at the timer's shortest interval;
// - a page counts as loaded only when its request brought a body;
// - the page's images share one bound on their pixels (PagePixelBudget.h).
//
// The window's own scroll bars scroll the page; the palette (resource
// "IDR_WEB_PALETTE" of type "PALETTE") and the cursor over links
// ("IDC_FINGERCURSOR") come from the program's resources.

#include <array>
#include <map>
#include <memory>
#include <string>

#include "html/DocumentOwner.h"
#include "html/DownloadQueue.h"
#include "html/HTMLDocument.h"
#include "html/HookRegistry.h"
#include "html/PageImageFactory.h"
#include "html/PageLayout.h"
#include "html/PointerTracker.h"
#include "html/ScreenElementList.h"
#include "html/WebPalette.h"
#include "plat/cursor.h"
#include "plat/window.h"

namespace html {

class FontMetrics;
class HTTPRequestMgr;

// WM_PAGE_LOADED: sent to the parent window when a page request has ended
// (wParam 1: the page was received and parsed; 0: the error page is shown).
constexpr plat::UINT WM_PAGE_LOADED = 0x55E;

// What a display is built on; null members take the process's defaults.
// Frame displays share their parent's.
struct HTMLDisplayServices {
  HTTPRequestMgr* requests = nullptr;   // HTTPRequestMgr::Global()
  FontMetrics* fonts = nullptr;         // GdiFontMetrics::Shared()
};

class HTMLDisplay : public DocumentOwner, public PointerHost, public AnimationHost {
 public:
  static constexpr const char* kClassName = "Pagora_Ctrl";
  static constexpr plat::UINT kPollTimer = 100;
  static constexpr plat::UINT kPollMs = 125;
  static constexpr int kLineStep = 24;

  // `parent` is the display that holds this one as a frame (null at top level).
  explicit HTMLDisplay(Display* parent = nullptr, const HTMLDisplayServices& services = {});
  ~HTMLDisplay() override;
  HTMLDisplay(const HTMLDisplay&) = delete;
  HTMLDisplay& operator=(const HTMLDisplay&) = delete;

  // Display's slots.
  void SetRect(const RECT* rectangle) override;
  void PaletteChanged(uintptr_t window) override;
  void QueryNewPalette() override;
  std::string DebugLabel() const override { return "html display"; }
  // HTMLDisplay's own slots.
  virtual void ShowStatus(const std::string& text);
  void OpenURL(const std::string& url, bool now) override;

  // Creates the window under `parent` (registering "Pagora_Ctrl" first).
  bool Create(plat::HWND parent, int x, int y, int width, int height, bool border);
  void DestroyWindow();
  plat::HWND GetHwnd() const { return hwnd_; }
  void Show(bool show);
  void Redraw();
  // Starts loading a page ("http://host[:port]/path", the scheme optional).
  void Navigate(const char* url);
  // Drops the screen elements and the document.
  void Clear() override;
  void Layout();
  void RegisterHook(const std::string& name, Hook* hook) { hooks_.RegisterHook(name, hook); }
  Hook* FindHook(const std::string& name) override;
  void SetScrolling(bool scrolling) override;
  void SetMinWidth(int width);
  void UpdateScrollBars();

  // AnimationHost: the timers of animated images.
  void StartAnimation(BaseImage* image, unsigned delayMs) override;
  void StopAnimation(BaseImage* image) override;

  // DocumentOwner.
  const std::array<int, 8>& FontHeights() const override { return fontHeights_; }
  std::string PageLocation() const override;
  int FrameDepth() const override;
  std::unique_ptr<Display> CreateFrameDisplay(const std::string& host, const std::string& path, bool scrolling,
                                              int minWidth) override;
  void RequestImage(const std::string& host, const std::string& path, BaseImage* image) override;

  // PointerHost.
  void InvalidateWindow() override;
  void SetPointerCursor(bool finger) override;

  // What tests and tools look at.
  const HTMLDocument& Document() const { return document_; }
  const ScreenElementList& ScreenElements() const { return screen_; }
  int ScrollX() const { return scrollX_; }
  int ScrollY() const { return scrollY_; }
  int DocumentWidth() const { return documentWidth_; }
  int DocumentHeight() const { return documentHeight_; }
  HTTPRequest* PageRequest() const { return pageRequest_; }
  const WebPalette& Palette() const { return palette_; }
  const PagePixelBudget& PixelBudget() const { return pixelBudget_; }
  size_t PendingImages() const { return pendingImages_.size(); }
  // Page layouts run so far (frames and pages alike).
  unsigned Layouts() const { return layouts_; }
  size_t RunningAnimations() const { return animations_.size(); }
  // The timer id of an image's animation, 0 when it has none.
  uintptr_t AnimationTimer(const BaseImage* image) const {
    auto it = animationIds_.find(const_cast<BaseImage*>(image));
    return it == animationIds_.end() ? 0 : it->second;
  }

 private:
  static plat::LRESULT WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  plat::LRESULT Handle(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  void Paint();
  void Poll();
  // Parses the page request's result (or the error page), lays it out and
  // tells the parent; false when the parent's handler navigated meanwhile.
  bool ShowPage(HTTPRequest& request);
  void Scroll(int bar, plat::WPARAM wParam);
  void AnimationStep(uintptr_t id);
  plat::LRESULT Realize();
  void UpdateHover(bool fromTimer);
  void ResetView();
  void DiscardDocument();
  void ClearScreenElements();
  void ParseHTML(const char* text);
  void LayoutFrames();
  void ClearHookedFrames(plat::HDC dc, const RECT& paint);
  void ForEachChildDisplay(FrameSet* set, const std::function<void(Display*)>& visit);
  HTMLDisplay* ParentDisplay() const;
  HTTPRequestMgr& Requests() const;

  HTMLDisplayServices services_;
  DownloadQueue queue_;
  HTTPRequest* pageRequest_ = nullptr;
  std::map<HTTPRequest*, BaseImage*> pendingImages_;
  plat::HWND hwnd_ = nullptr;
  int scrollX_ = 0, scrollY_ = 0;
  WebPalette palette_;
  plat::HCURSOR fingerCursor_ = nullptr;
  bool shown_ = true;
  RECT rect_{};
  std::map<uintptr_t, BaseImage*> animations_;  // timer id to image
  std::map<BaseImage*, uintptr_t> animationIds_;
  uintptr_t nextAnimationId_ = 1000;
  int documentWidth_ = 960, documentHeight_ = 720;
  bool scrolling_ = true;
  int minWidth_ = 0;
  Display* parent_;
  HookRegistry hooks_;
  std::array<int, 8> fontHeights_;
  PagePixelBudget pixelBudget_;  // before the document, whose images take from it
  PageImageFactory images_;
  HTMLDocument document_;
  PointerTracker tracker_;
  ScreenElementList screen_;
  unsigned navigations_ = 0;
  bool fastPoll_ = false;  // the poll timer runs at its shortest while requests keep finishing
  unsigned layouts_ = 0;
};

}  // namespace html
