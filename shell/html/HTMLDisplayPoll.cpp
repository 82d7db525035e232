// HTMLDisplay: the poll timer that collects finished requests, the timers
// of animated images, and the hover check.
#include "html/HTMLDisplay.h"
#include "html/HTTPRequestMgr.h"
#include "html/UrlResolver.h"
#include "plat/input.h"
#include "plat/scroll.h"
#include "plat/queue.h"
#include "plat/timer.h"

namespace html {

void HTMLDisplay::Poll() {
  UpdateHover(true);
  // A pass collects only the requests that were running when it began (the
  // queue starts new ones as these are taken, and they wait for the next
  // pass), and lays the page out once for all the images among them: with
  // many images finishing together, painting and input get their turn
  // between passes, and a layout serves up to six images instead of one.
  const size_t running = queue_.RunningCount();
  bool relayout = false, redraw = false;
  size_t taken = 0;
  while (taken < running) {
    HTTPRequest* request = queue_.TakeFinished();
    if (!request) break;
    ++taken;
    ShowStatus("Request Completed: " + WithoutQuery(request->Host() + request->Path()) + "  Error: " +
               request->ErrorText() + "  Size: " + std::to_string(request->Size()));
    if (request == pageRequest_) {
      if (!ShowPage(*request)) return;
      relayout = redraw = false;
      continue;
    }
    auto found = pendingImages_.find(request);
    if (found != pendingImages_.end()) {
      BaseImage* image = found->second;
      pendingImages_.erase(found);
      relayout = relayout || (image->GetWidth() == 0 && image != document_.backgroundImage);
      if (request->GetState() == HTTPRequest::kDone && request->Size() > 0) {
        bool ok = image->Decode(hwnd_, palette_.Handle(), reinterpret_cast<const uint8_t*>(request->Data()),
                                request->Size());
        ShowStatus(ok ? "Image decoded successfully!" : "Image failed to decoded!");
      }
      redraw = true;
    }
    Requests().ReleaseRequest(request);
  }
  if (relayout) {
    Layout();
    UpdateScrollBars();
  }
  if (redraw) Redraw();
  // While requests keep finishing, the next pass follows as soon as what
  // is waiting (input, then painting) has been handled; timers come last.
  const bool busy = taken > 0 && (queue_.RunningCount() > 0 || queue_.QueuedCount() > 0);
  if (hwnd_ && busy != fastPoll_) {
    fastPoll_ = busy;
    // hwnd_ is live (WM_DESTROY clears it), and a live window's timer is
    // always set: only a destroyed window refuses one.
    (void)plat::setTimer(hwnd_, kPollTimer, busy ? plat::kTimerMinimumMs : kPollMs, nullptr);
  }
}

bool HTMLDisplay::ShowPage(HTTPRequest& request) {
  // A page is what a request brought: one that failed, or a reply without a
  // body, shows the error page (a failed request keeps no partial body).
  const bool loaded = request.GetState() == HTTPRequest::kDone && request.Size() > 0;
  if (loaded) {
    ParseHTML(request.Data());
  } else {
    const std::string error = request.ErrorText().empty() ? "Empty reply" : request.ErrorText();
    std::string page = "<HEAD><TITLE>PAGORA ERROR</TITLE></HEAD><BODY><H1>Error Loading WEB Page</H1>Error: " +
                       error + "<P></BODY>";
    ParseHTML(page.c_str());
  }
  Layout();
  UpdateScrollBars();
  const unsigned navigation = navigations_;
  if (hwnd_) plat::sendMessage(plat::getParent(hwnd_), WM_PAGE_LOADED, loaded ? 1 : 0, 0);
  // The handler may have navigated: the old request is gone, and this pass with it.
  if (navigation != navigations_ || !hwnd_) return false;
  Layout();
  UpdateScrollBars();
  Redraw();
  return true;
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
  // As for the poll timer: set whenever hwnd_ is.
  if (hwnd_) (void)plat::setTimer(hwnd_, id, delayMs, nullptr);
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
  plat::redrawWindow(hwnd_, &r, nullptr, plat::RDW_INVALIDATE);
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

}  // namespace html
