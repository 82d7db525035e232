#include "html/HTMLDisplay.h"

#include <algorithm>

#include "html/GdiFontMetrics.h"
#include "html/GdiPaintContext.h"
#include "html/FrameLayout.h"
#include "html/HTMLParser.h"
#include "html/HTTPRequestMgr.h"
#include "html/UrlResolver.h"
#include "plat/input.h"
#include "plat/msgbox.h"
#include "plat/queue.h"
#include "plat/spawn.h"
#include "plat/timer.h"
#include "plat/trace.h"

namespace html {
namespace {

constexpr const char* kNoBrowser =
    "A default web browser has not been detected on your system.\nIf you have a web browser, make sure that it is set "
    "as the default\napplication for file type \"URL:HyperText Transfer Protocol.\"\nIf not, you must obtain a "
    "browser in order to access this item.";

HTMLDisplayServices Completed(HTMLDisplayServices s) {
  if (!s.requests) s.requests = &HTTPRequestMgr::Global();
  if (!s.fonts) s.fonts = &GdiFontMetrics::Shared();
  if (!s.window) s.window = &StandInWindowPort::Shared();
  return s;
}

int ScreenDpi() {
  plat::HDC screen = plat::getDC(nullptr);
  int dpi = screen ? plat::getDeviceCaps(screen, plat::LOGPIXELSY) : 96;
  if (screen) plat::releaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

HTMLDisplay::HTMLDisplay(Display* parent, const HTMLDisplayServices& services)
    : services_(Completed(services)),
      queue_(*services_.requests),
      parent_(parent),
      fontHeights_(MakeFontHeights(ScreenDpi())),
      images_(this),
      document_(*services_.fonts),
      tracker_(*this, *this),
      screen_(&tracker_) {
  std::vector<uint8_t> palette = services_.window->FindResource("IDR_WEB_PALETTE", "PALETTE");
  palette_.Load(palette.data(), palette.size());
  fingerCursor_ = services_.window->LoadCursor("IDC_FINGERCURSOR");
}

HTMLDisplay::~HTMLDisplay() {
  DestroyWindow();
  ClearScreenElements();
  DiscardDocument();
  if (pageRequest_) Requests().ReleaseRequest(pageRequest_);
  pageRequest_ = nullptr;
}

HTTPRequestMgr& HTMLDisplay::Requests() const { return *services_.requests; }

HTMLDisplay* HTMLDisplay::ParentDisplay() const { return dynamic_cast<HTMLDisplay*>(parent_); }

// --- Window ------------------------------------------------------------------

bool HTMLDisplay::Create(plat::HWND parent, int x, int y, int width, int height, bool border) {
  plat::WindowClass wc;
  wc.style = plat::CS_HREDRAW | plat::CS_VREDRAW;
  wc.windowProc = &HTMLDisplay::WindowProc;
  wc.className = kClassName;
  (void)plat::registerClass(wc);  // a second registration fails, and that is fine
  plat::DWORD style = plat::WS_CHILD | (shown_ ? plat::WS_VISIBLE : 0) | (border ? plat::WS_BORDER : 0);
  hwnd_ = plat::createWindow(0, kClassName, "", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
  if (!hwnd_) return false;
  if (scrolling_) services_.window->ShowScrollBar(hwnd_, SB_VERT, true);
  plat::setWindowLongPtr(hwnd_, plat::GWL_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
  UpdateScrollBars();
  plat::setTimer(hwnd_, kPollTimer, kPollMs, nullptr);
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
  SetRect(&rect_);
  plat::setActiveWindow(hwnd_);
  plat::setFocus(hwnd_);
}

void HTMLDisplay::SetRect(const RECT* rectangle) {
  rect_ = *rectangle;
  if (!shown_ || !hwnd_) return;
  plat::moveWindow(hwnd_, rect_.left, rect_.top, rect_.right - rect_.left + 1, rect_.bottom - rect_.top + 1, 1);
  Layout();
  UpdateScrollBars();
}

void HTMLDisplay::Redraw() {
  if (hwnd_) services_.window->RedrawWindow(hwnd_, nullptr, RDW_INVALIDATE);
}

void HTMLDisplay::InvalidateWindow() { Redraw(); }

void HTMLDisplay::SetPointerCursor(bool finger) {
  plat::setCursor(finger && fingerCursor_ ? fingerCursor_ : plat::loadCursor(nullptr, plat::IDC_ARROW));
}

void HTMLDisplay::SetScrolling(bool scrolling) {
  scrolling_ = scrolling;
  if (hwnd_) {
    services_.window->ShowScrollBar(hwnd_, SB_HORZ, scrolling);
    services_.window->ShowScrollBar(hwnd_, SB_VERT, scrolling);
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

void HTMLDisplay::OpenURL(const std::string& url, bool now) {
  if (HTMLDisplay* parent = ParentDisplay()) return parent->OpenURL(url, now);
  plat::SpawnResult result = plat::openLink(url);
  if (result.error != 0 && now) plat::messageBox(nullptr, kNoBrowser, "ZEV Error", plat::MB_ICONERROR);
}

// --- Pages ---------------------------------------------------------------------

void HTMLDisplay::Navigate(const char* url) {
  std::string host, path;
  SplitURL(url ? url : "", host, path);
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

Hook* HTMLDisplay::FindHook(const std::string& name) {
  if (Hook* hook = hooks_.FindHook(name)) return hook;
  HTMLDisplay* parent = ParentDisplay();
  return parent ? parent->FindHook(name) : nullptr;
}

std::unique_ptr<Display> HTMLDisplay::CreateFrameDisplay(const std::string& host, const std::string& path,
                                                         bool scrolling, int minWidth) {
  auto child = std::make_unique<HTMLDisplay>(this, services_);
  if (hwnd_) child->Create(hwnd_, 0, 0, 0, 0, false);
  child->SetScrolling(scrolling);
  child->SetMinWidth(minWidth);
  if (!host.empty() || !path.empty()) child->Navigate((host + path).c_str());
  return child;
}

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

// --- Layout ------------------------------------------------------------------

void HTMLDisplay::Layout() {
  if (!shown_ || !hwnd_) return;
  if (document_.frameset) {
    LayoutFrames();
    return;
  }
  RECT client;
  plat::getClientRect(hwnd_, &client);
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
  LayoutFrameSet(*document_.rootFrameSet, RECT{0, 0, client.right - 1, client.bottom - 1});
}

void HTMLDisplay::UpdateScrollBars() {
  if (!hwnd_) return;
  ControlWindowPort& port = *services_.window;
  if (!scrolling_) {
    port.ShowScrollBar(hwnd_, SB_HORZ, false);
    port.ShowScrollBar(hwnd_, SB_VERT, false);
    return;
  }
  RECT client;
  plat::getClientRect(hwnd_, &client);
  ScrollInfo h;
  h.page = static_cast<unsigned>(std::max<int>(client.right, 0));
  if (documentWidth_ < static_cast<int>(h.page) + scrollX_) scrollX_ = std::max(0, documentWidth_ - static_cast<int>(h.page));
  h.max = documentWidth_ - 1;
  h.pos = scrollX_;
  port.SetScrollInfo(hwnd_, SB_HORZ, h, SIF_RANGE | SIF_PAGE | SIF_POS, true);
  ScrollInfo v;
  v.page = static_cast<unsigned>(std::max<int>(client.bottom, 0));
  if (documentHeight_ < static_cast<int>(v.page) + scrollY_)
    scrollY_ = std::max(0, documentHeight_ - static_cast<int>(v.page));
  v.max = documentHeight_ - 1;
  v.pos = scrollY_;
  port.SetScrollInfo(hwnd_, SB_VERT, v, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, true);
}

// --- Messages ------------------------------------------------------------------

plat::LRESULT HTMLDisplay::WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  auto* self = reinterpret_cast<HTMLDisplay*>(plat::getWindowLongPtr(hwnd, plat::GWL_USERDATA));
  if (!self || self->hwnd_ != hwnd) return plat::defWindowProc(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

plat::LRESULT HTMLDisplay::Handle(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  plat::HWND hwnd = hwnd_;
  switch (message) {
    case plat::WM_DESTROY:
      hwnd_ = nullptr;
      return plat::defWindowProc(hwnd, message, wParam, lParam);
    case plat::WM_PAINT:
      Paint();
      return 0;
    case plat::WM_TIMER:
      if (wParam == kPollTimer) {
        Poll();
        return plat::defWindowProc(hwnd, message, wParam, lParam);
      }
      AnimationStep(wParam);
      return 0;
    case plat::WM_HSCROLL:
    case plat::WM_VSCROLL:
      if ((wParam & 0xFFFF) == SB_ENDSCROLL) return plat::defWindowProc(hwnd, message, wParam, lParam);
      Scroll(message == plat::WM_HSCROLL ? SB_HORZ : SB_VERT, wParam);
      return 0;
    case plat::WM_MOUSEMOVE:
      UpdateHover(false);
      return 0;
    case plat::WM_LBUTTONDOWN: {
      POINT client{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
      tracker_.OnButtonDown(client, POINT{scrollX_, scrollY_});
      return 0;
    }
    case plat::WM_LBUTTONUP:
      tracker_.OnButtonUp();
      return 0;
    case plat::WM_PALETTECHANGED:
      if (reinterpret_cast<plat::HWND>(wParam) == hwnd) return plat::defWindowProc(hwnd, message, wParam, lParam);
      return Realize();
    case plat::WM_QUERYNEWPALETTE:
      return Realize();
    default:
      return plat::defWindowProc(hwnd, message, wParam, lParam);
  }
}

void HTMLDisplay::Paint() {
  plat::PAINTSTRUCT ps;
  plat::HDC dc = plat::beginPaint(hwnd_, &ps);
  if (!dc || document_.frameset) {
    plat::endPaint(hwnd_, &ps);
    return;
  }
  const RECT& r = ps.paint;
  plat::HPALETTE palette = palette_.Handle();
  plat::HPALETTE oldPalette = palette ? plat::selectPalette(dc, palette, 0) : nullptr;
  if (palette) plat::realizePalette(dc);
  plat::HDC memory = plat::createCompatibleDC(dc);
  plat::HPALETTE oldMemoryPalette = palette ? plat::selectPalette(memory, palette, 0) : nullptr;
  if (palette) plat::realizePalette(memory);
  plat::HBITMAP bitmap = r.right > 0 && r.bottom > 0 ? plat::createCompatibleBitmap(dc, r.right, r.bottom) : nullptr;
  if (memory && bitmap) {
    plat::HBITMAP oldBitmap = plat::selectObject(memory, bitmap);
    GdiPaintContext context(memory);
    BaseImage* background = document_.backgroundImage;
    if (background && background->IsReady()) {
      const int w = background->GetWidth(), h = background->GetHeight();
      if (w > 0 && h > 0) {
        RECT limit = r;
        if (limit.left == limit.right) plat::getClientRect(hwnd_, &limit);
        int x0 = (r.left / w) * w, y0 = (r.top / h) * h;
        if (!document_.fixedBackground) {
          x0 -= scrollX_ % w;
          y0 -= scrollY_ % h;
        }
        for (int y = y0; y <= limit.bottom; y += h)
          for (int x = x0; x <= limit.right; x += w) background->Draw(context, x, y);
      }
    } else {
      plat::HBRUSH brush = plat::createSolidBrush(document_.background);
      plat::fillRect(memory, &r, brush);
      plat::deleteObject(brush);
    }
    for (const auto& element : screen_.Elements()) element->Draw(context, scrollX_, scrollY_);
    plat::bitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, plat::SRCCOPY);
    plat::selectObject(memory, oldBitmap);
  }
  if (bitmap) plat::deleteObject(bitmap);
  if (oldMemoryPalette) plat::selectPalette(memory, oldMemoryPalette, 0);
  if (memory) plat::deleteDC(memory);
  if (oldPalette) plat::selectPalette(dc, oldPalette, 0);
  plat::endPaint(hwnd_, &ps);
}

void HTMLDisplay::Poll() {
  UpdateHover(true);
  while (HTTPRequest* request = queue_.TakeFinished()) {
    ShowStatus("Request Completed: " + WithoutQuery(request->Host() + request->Path()) + "  Error: " +
               request->ErrorText() + "  Size: " + std::to_string(request->Size()));
    if (request == pageRequest_) {
      const bool loaded = request->GetState() == HTTPRequest::kDone;
      if (loaded) {
        ParseHTML(request->Data());
      } else {
        std::string page = "<HEAD><TITLE>PAGORA ERROR</TITLE></HEAD><BODY><H1>Error Loading WEB Page</H1>Error: " +
                           request->ErrorText() + "<P></BODY>";
        ParseHTML(page.c_str());
      }
      Layout();
      UpdateScrollBars();
      const unsigned navigation = navigations_;
      if (hwnd_) plat::sendMessage(plat::getParent(hwnd_), WM_PAGE_LOADED, loaded ? 1 : 0, 0);
      // The handler may have navigated: the old request is gone, and this pass with it.
      if (navigation != navigations_ || !hwnd_) return;
      Layout();
      UpdateScrollBars();
      Redraw();
      continue;
    }
    auto found = pendingImages_.find(request);
    if (found != pendingImages_.end()) {
      BaseImage* image = found->second;
      pendingImages_.erase(found);
      const bool relayout = image->GetWidth() == 0 && image != document_.backgroundImage;
      if (request->GetState() == HTTPRequest::kDone && request->Size() > 0) {
        bool ok = image->Decode(hwnd_, palette_.Handle(), reinterpret_cast<const uint8_t*>(request->Data()),
                                request->Size());
        ShowStatus(ok ? "Image decoded successfully!" : "Image failed to decoded!");
      }
      Requests().ReleaseRequest(request);
      if (relayout) {
        Layout();
        UpdateScrollBars();
      }
      Redraw();
      continue;
    }
    Requests().ReleaseRequest(request);
  }
}

void HTMLDisplay::Scroll(int bar, plat::WPARAM wParam) {
  ControlWindowPort& port = *services_.window;
  ScrollInfo info;
  port.GetScrollInfo(hwnd_, bar, &info);
  const int page = static_cast<int>(info.page);
  const int pageStep = page > kLineStep ? page - kLineStep : std::max(page, 1);
  int position = info.pos;
  switch (static_cast<int>(wParam & 0xFFFF)) {
    case SB_LINEUP: position -= kLineStep; break;
    case SB_LINEDOWN: position += kLineStep; break;
    case SB_PAGEUP: position -= pageStep; break;
    case SB_PAGEDOWN: position += pageStep; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = info.trackPos; break;
    default: position = static_cast<int>((wParam >> 16) & 0xFFFF); break;
  }
  position = std::min(position, info.max - page + 1);
  position = std::max(position, 0);
  ScrollInfo set;
  set.pos = position;
  port.SetScrollInfo(hwnd_, bar, set, SIF_POS, true);
  int& current = bar == SB_HORZ ? scrollX_ : scrollY_;
  const int old = current;
  current = position;
  if (document_.fixedBackground) {
    port.RedrawWindow(hwnd_, nullptr, RDW_INVALIDATE);
  } else if (bar == SB_HORZ) {
    port.ScrollWindow(hwnd_, old - position, 0);
  } else {
    port.ScrollWindow(hwnd_, 0, old - position);
  }
}

void HTMLDisplay::StartAnimation(BaseImage* image, unsigned delayMs) {
  auto known = animationIds_.find(image);
  uintptr_t id;
  if (known != animationIds_.end()) {
    id = known->second;
  } else {
    id = nextAnimationId_++;
    animationIds_[image] = id;
    animations_[id] = image;
  }
  if (hwnd_) plat::setTimer(hwnd_, id, delayMs, nullptr);
}

void HTMLDisplay::StopAnimation(BaseImage* image) {
  auto known = animationIds_.find(image);
  if (known == animationIds_.end()) return;
  if (hwnd_) plat::killTimer(hwnd_, known->second);
  animations_.erase(known->second);
  animationIds_.erase(known);
}

void HTMLDisplay::AnimationStep(uintptr_t id) {
  plat::killTimer(hwnd_, id);
  auto found = animations_.find(id);
  if (found == animations_.end()) return;
  BaseImage* image = found->second;
  image->NextFrame();
  RECT r;
  image->GetRect(&r);
  services_.window->RedrawWindow(hwnd_, &r, RDW_INVALIDATE);
}

void HTMLDisplay::UpdateHover(bool fromTimer) {
  if (!hwnd_) return;
  POINT cursor = plat::getCursorPos();
  plat::screenToClient(hwnd_, &cursor);
  RECT client;
  plat::getClientRect(hwnd_, &client);
  const bool inside = cursor.x >= 0 && cursor.y >= 0 && cursor.x < client.right && cursor.y < client.bottom;
  tracker_.UpdateHover(fromTimer, cursor, inside, POINT{scrollX_, scrollY_}, document_.frameset);
}

// --- Palettes ------------------------------------------------------------------

plat::LRESULT HTMLDisplay::Realize() {
  plat::HPALETTE palette = palette_.Handle();
  if (!palette || !hwnd_) return 0;
  plat::HDC dc = plat::getDC(hwnd_);
  plat::HPALETTE old = plat::selectPalette(dc, palette, 0);
  plat::UINT changed = plat::realizePalette(dc);
  plat::selectPalette(dc, old, 1);
  plat::realizePalette(dc);
  plat::releaseDC(hwnd_, dc);
  if (changed) plat::invalidateRect(hwnd_, nullptr, 1);
  return static_cast<plat::LRESULT>(changed);
}

void HTMLDisplay::ForEachChildDisplay(FrameSet* set, const std::function<void(Display*)>& visit) {
  if (!set) return;
  for (FrameChild& child : set->children) {
    if (child.display) visit(child.display.get());
    ForEachChildDisplay(child.frameSet.get(), visit);
  }
}

void HTMLDisplay::PaletteChanged(uintptr_t window) {
  ForEachChildDisplay(document_.rootFrameSet.get(), [&](Display* d) { d->PaletteChanged(window); });
  if (hwnd_) plat::sendMessage(hwnd_, plat::WM_PALETTECHANGED, window, 0);
}

void HTMLDisplay::QueryNewPalette() {
  ForEachChildDisplay(document_.rootFrameSet.get(), [](Display* d) { d->QueryNewPalette(); });
  if (hwnd_) plat::sendMessage(hwnd_, plat::WM_QUERYNEWPALETTE, 0, 0);
}

}  // namespace html
