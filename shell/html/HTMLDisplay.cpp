/*
 * Runs one page or frame: its window, its page request and the document laid out from it. Navigate
 * queues a request, ParseHTML turns text into document_, and Layout places that document's
 * elements into screen_ or hands a frameset to its child displays. Children are displays of the
 * same class, linked by parent_, and they pass links, status text and unresolved hook names up
 * that chain. Teardown has a fixed order, because the queue, the timers and pendingImages_ refer
 * to requests and images by plain pointer.
 */
#include "html/HTMLDisplay.h"

#include <algorithm>

#include "html/FrameLayout.h"
#include "html/GdiFontMetrics.h"
#include "html/HTMLParser.h"
#include "html/HTTPRequestMgr.h"
#include "html/UrlResolver.h"
#include "plat/msgbox.h"
#include "plat/queue.h"
#include "plat/resource.h"
#include "plat/scroll.h"
#include "plat/spawn.h"
#include "plat/timer.h"

namespace html {
namespace {

constexpr const char* kNoBrowser =
    "A default web browser has not been detected on your system.\nIf you have a web browser, make sure that it is set "
    "as the default\napplication for file type \"URL:HyperText Transfer Protocol.\"\nIf not, you must obtain a "
    "browser in order to access this item.";

// Fills only the null members. A frame display is built from its parent's completed copy, so it
// keeps the parent's request manager and fonts.
HTMLDisplayServices Completed(HTMLDisplayServices s) {
  if (!s.requests) s.requests = &HTTPRequestMgr::Global();
  if (!s.fonts) s.fonts = &GdiFontMetrics::Shared();
  return s;
}

// Falls back to 96 when there is no screen context or it reports no usable value, so the font
// heights are never computed from 0.
int ScreenDpi() {
  plat::HDC screen = plat::getDC(nullptr);
  int dpi = screen ? plat::getDeviceCaps(screen, plat::LOGPIXELSY) : 96;
  if (screen) plat::releaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

// services_ is declared first and so is completed before queue_ and document_ dereference its
// pointers; the member order in the class must keep it that way.
HTMLDisplay::HTMLDisplay(Display* parent, const HTMLDisplayServices& services)
    : services_(Completed(services)),
      queue_(*services_.requests),
      parent_(parent),
      fontHeights_(MakeFontHeights(ScreenDpi())),
      images_(this, &pixelBudget_),
      document_(*services_.fonts),
      tracker_(*this, *this),
      screen_(&tracker_) {
  const plat::ResourceView palette = plat::findResource(nullptr, "PALETTE", "IDR_WEB_PALETTE");
  palette_.Load(palette.data, palette.size);
  fingerCursor_ = plat::loadCursor(nullptr, plat::ResourceId("IDC_FINGERCURSOR"));
}

// The window goes first, while animations_ still lists the timers to kill. DiscardDocument then
// empties the queue before the page request is released.
HTMLDisplay::~HTMLDisplay() {
  DestroyWindow();
  ClearScreenElements();
  DiscardDocument();
  if (pageRequest_) Requests().ReleaseRequest(pageRequest_);
  pageRequest_ = nullptr;
}

HTTPRequestMgr& HTMLDisplay::Requests() const { return *services_.requests; }

HTMLDisplay* HTMLDisplay::ParentDisplay() const { return dynamic_cast<HTMLDisplay*>(parent_); }

bool HTMLDisplay::Create(plat::HWND parent, int x, int y, int width, int height, bool border) {
  plat::WindowClass wc;
  wc.style = plat::CS_HREDRAW | plat::CS_VREDRAW;
  wc.windowProc = &HTMLDisplay::WindowProc;
  wc.className = kClassName;
  (void)plat::registerClass(wc);  // a second registration fails, and that is fine
  plat::DWORD style = plat::WS_CHILD | (shown_ ? plat::WS_VISIBLE : 0) | (border ? plat::WS_BORDER : 0);
  hwnd_ = plat::createWindow(0, kClassName, "", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
  if (!hwnd_) return false;
  if (scrolling_) plat::showScrollBar(hwnd_, plat::SB_VERT, true);
  // WindowProc finds the object through this value; messages sent during createWindow itself
  // arrive before it is set and get the default handling.
  plat::setWindowLongPtr(hwnd_, plat::GWL_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
  UpdateScrollBars();
  // The poll timer brings every page and image in: a display without it
  // would never show what it loads.
  if (!plat::setTimer(hwnd_, kPollTimer, kPollMs, nullptr)) {
    DestroyWindow();
    return false;
  }
  // Frames parsed before this window existed were made without windows of their own. They get them
  // now, at size zero until a layout places them.
  if (document_.rootFrameSet) {
    for (FrameChild& child : document_.rootFrameSet->children)
      if (auto* display = dynamic_cast<HTMLDisplay*>(child.display.get()))
        if (!display->GetHwnd()) display->Create(hwnd_, 0, 0, 0, 0, false);
  }
  return true;
}

void HTMLDisplay::DestroyWindow() {
  if (!hwnd_) return;
  plat::HWND window = hwnd_;
  plat::killTimer(window, kPollTimer);
  for (const auto& [id, image] : animations_) plat::killTimer(window, id);
  plat::destroyWindow(window);
  hwnd_ = nullptr;
}

void HTMLDisplay::Show(bool show) {
  shown_ = show;
  if (!show || !hwnd_) return;
  plat::showWindow(hwnd_, plat::SW_SHOW);
  // SetRect only stores the rectangle while the display is hidden, so showing applies the stored
  // one and runs the layout that was skipped.
  SetRect(&rect_);
  plat::setActiveWindow(hwnd_);
  plat::setFocus(hwnd_);
}

void HTMLDisplay::SetRect(const RECT* rectangle) {
  rect_ = *rectangle;
  if (!shown_ || !hwnd_) return;
  // The right and bottom edges are inclusive: left 0 and right 99 give a width of 100.
  plat::moveWindow(hwnd_, rect_.left, rect_.top, rect_.right - rect_.left + 1, rect_.bottom - rect_.top + 1, 1);
  Layout();
  UpdateScrollBars();
}

void HTMLDisplay::Redraw() {
  if (hwnd_) plat::redrawWindow(hwnd_, nullptr, nullptr, plat::RDW_INVALIDATE);
}

void HTMLDisplay::InvalidateWindow() { Redraw(); }

void HTMLDisplay::SetPointerCursor(bool finger) {
  plat::setCursor(finger && fingerCursor_ ? fingerCursor_ : plat::loadCursor(nullptr, plat::IDC_ARROW));
}

void HTMLDisplay::SetScrolling(bool scrolling) {
  scrolling_ = scrolling;
  if (hwnd_) {
    plat::showScrollBar(hwnd_, plat::SB_BOTH, scrolling);
  }
  UpdateScrollBars();
}

void HTMLDisplay::SetMinWidth(int width) {
  minWidth_ = width;
  Layout();
}

void HTMLDisplay::ShowStatus(const std::string& text) {
  if (HTMLDisplay* parent = ParentDisplay()) parent->ShowStatus(text);
}

// A frame hands the link up until the top display opens it. The message box on failure appears
// only when `now` is set.
void HTMLDisplay::OpenURL(const std::string& url, bool now) {
  if (HTMLDisplay* parent = ParentDisplay()) return parent->OpenURL(url, now);
  plat::SpawnResult result = plat::openLink(url);
  if (result.error != 0 && now) plat::messageBox(nullptr, kNoBrowser, "ZEV Error", plat::MB_ICONERROR);
}

void HTMLDisplay::Navigate(const char* url) {
  std::string host, path;
  SplitURL(url ? url : "", host, path);
  // Only a display that already has a page is cleared. Clear empties the queue before the old
  // request is released, so the queue holds no pointer to it.
  if (pageRequest_) {
    Clear();
    ResetView();
    Requests().ReleaseRequest(pageRequest_);
    pageRequest_ = nullptr;
  }
  ++navigations_;
  pageRequest_ = Requests().CreateRequest(host, path, false);
  queue_.Add(pageRequest_);
}

std::string HTMLDisplay::PageLocation() const { return pageRequest_ ? pageRequest_->Reply().contentLocation : ""; }

int HTMLDisplay::FrameDepth() const {
  int depth = 0;
  for (const HTMLDisplay* d = ParentDisplay(); d; d = d->ParentDisplay()) ++depth;
  return depth;
}

// The nearest registration wins: a frame's own hook hides one of the same name in its parents.
// Null when no display up the chain has it.
Hook* HTMLDisplay::FindHook(const std::string& name) {
  if (Hook* hook = hooks_.FindHook(name)) return hook;
  HTMLDisplay* parent = ParentDisplay();
  return parent ? parent->FindHook(name) : nullptr;
}

// With host and path both empty the child stays blank and no request is made.
std::unique_ptr<Display> HTMLDisplay::CreateFrameDisplay(const std::string& host, const std::string& path,
                                                         bool scrolling, int minWidth) {
  auto child = std::make_unique<HTMLDisplay>(this, services_);
  if (hwnd_) child->Create(hwnd_, 0, 0, 0, 0, false);
  child->SetScrolling(scrolling);
  child->SetMinWidth(minWidth);
  if (!host.empty() || !path.empty()) child->Navigate((host + path).c_str());
  return child;
}

// The request is the key by which its image is found again. The image is not owned here, so the
// entry must go before the image does.
void HTMLDisplay::RequestImage(const std::string& host, const std::string& path, BaseImage* image) {
  HTTPRequest* request = Requests().CreateRequest(host, path, false);
  pendingImages_[request] = image;
  queue_.Add(request);
}

void HTMLDisplay::ResetView() {
  document_.backgroundImage = nullptr;
  document_.background = plat::getSysColor(plat::COLOR_WINDOW);
  document_.frameset = false;
  documentWidth_ = documentHeight_ = 0;
  minWidth_ = 0;
  SetScrolling(true);
}

void HTMLDisplay::Clear() {
  ClearScreenElements();
  DiscardDocument();
}

void HTMLDisplay::ClearScreenElements() { screen_.Clear(); }

// Everything that points into the document is dropped before document_.Discard: the hot link, the
// queued requests, the animation timers and the image requests. Discarding first would leave these
// maps with pointers to images already gone.
void HTMLDisplay::DiscardDocument() {
  tracker_.ForgetHotLink();
  queue_.Clear();
  for (const auto& [id, image] : animations_)
    if (hwnd_) plat::killTimer(hwnd_, id);
  animations_.clear();
  animationIds_.clear();
  for (const auto& [request, image] : pendingImages_) Requests().ReleaseRequest(request);
  pendingImages_.clear();
  document_.Discard();
}

void HTMLDisplay::ParseHTML(const char* text) { HTMLParser::ParseHTML(text, document_, *this, images_); }

void HTMLDisplay::Layout() {
  // A hidden or windowless display has no client area worth measuring; Show lays it out later
  // through SetRect.
  if (!shown_ || !hwnd_) return;
  ++layouts_;
  if (document_.frameset) {
    LayoutFrames();
    return;
  }
  RECT client;
  plat::getClientRect(hwnd_, &client);
  // A minimum width above the window's makes the page wider than the view: a client width of 300
  // with minWidth_ 400 is laid out at 400.
  const int width = std::max(static_cast<int>(client.right), minWidth_);
  PageExtent extent = LayoutPage(document_, width, screen_);
  documentWidth_ = extent.width;
  documentHeight_ = extent.height;
  tracker_.ReapplyHover();
}

void HTMLDisplay::LayoutFrames() {
  if (!document_.rootFrameSet) return;
  RECT client;
  plat::getClientRect(hwnd_, &client);
  // The rectangle is inclusive, matching SetRect: a client area of 800 by 600 becomes 0, 0, 799,
  // 599.
  LayoutFrameSet(*document_.rootFrameSet, RECT{0, 0, client.right - 1, client.bottom - 1});
}

}  // namespace html
