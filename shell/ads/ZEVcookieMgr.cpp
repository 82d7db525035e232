/*
 * Sends an ad click to the ad server with its cookie and opens the page the reply names. Open
 * either hands the link to the browser directly or fills in the target and starts the worker. Work
 * sends the first request and pumps until done_ is set; the exchange callbacks call SendRequest
 * again after a failure, so connect failures and unusable replies draw on the same attempts.
 */
#include "ads/ZEVcookieMgr.h"

#include "ads/AdLink.h"
#include "ads/AdPage.h"
#include "ads/AdReply.h"
#include "ads/AdRequest.h"
#include "core/BrowserLinks.h"
#include "core/ShellLog.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace shell::ads {

AdClickContext MakeAdClickContext(AdShell& shell, const std::string& link) {
  AdClickContext context;
  // The cookie goes by the link's host and path, never by text found
  // anywhere in the link.
  if (const std::optional<AdTarget> target = SplitAdAddress(link, ServerAddress{}))
    context.cookie = shell.Cookies().Get(target->server.host, target->path);
  context.userAgent = shell.UserAgent();
  context.contact = shell.ContactAddress();
  context.owner = shell.HiddenWindow();
  return context;
}

ZEVcookieMgr::ZEVcookieMgr(const AdClickContext& context, const Limits& limits)
    : AdExchange(limits), context_(context) {}

// Stops the worker here because its loop and callbacks use members and overrides that are gone
// once this destructor ends.
ZEVcookieMgr::~ZEVcookieMgr() { ZEVworkerThread::Stop(1000); }

void ZEVcookieMgr::Open(const std::string& link) {
  const std::optional<AdTarget> target = SplitAdAddress(link, ServerAddress{});
  if (context_.cookie.empty() || !target) {
    if (!OpenInBrowser(context_.owner, link, true, plat::SW_SHOWNORMAL))
      WriteShellLog("Ad link not opened: not a web address");
    return;
  }
  // Set before the worker starts, since it reads these fields without a lock.
  server_ = target->server;
  path_ = target->path;
  attempts_ = 0;
  done_ = false;
  (void)Start(&ZEVcookieMgr::WorkerMain, this, plat::THREAD_PRIORITY_NORMAL);
}

plat::DWORD ZEVcookieMgr::WorkerMain(void* self) {
  static_cast<ZEVcookieMgr*>(self)->Work();
  return 0;
}

void ZEVcookieMgr::Work() {
  // The worker drives the connections alone, the first request included.
  SendRequest();
  while (ShouldRun() && !done_) PumpOnce();
  SignalDone();
}

void ZEVcookieMgr::SendRequest() {
  // Three requests may go out. A fourth call makes the count 4, ends the click-through and puts
  // the count back to 3, so Attempts reports only requests that were tried.
  if (++attempts_ > kMaxAttempts) {
    attempts_ = kMaxAttempts;
    done_ = true;
    return;
  }
  const std::string request =
      BuildAdRequest(path_, server_.host, context_.contact, context_.userAgent, context_.cookie);
  if (OpenExchange(server_, request) != OpenResult::kOpened) done_ = true;
}

void ZEVcookieMgr::OnConnectFailed() { SendRequest(); }

void ZEVcookieMgr::OnExchangeClosed(int state) {
  // A reply cut short by the time-out or the size limit is not parsed; it uses up an attempt like
  // any other unusable reply.
  if (state == connmgr::CS_CLOSING && !TimedOut() && !Oversized() && HandleResponse()) {
    done_ = true;
    return;
  }
  SendRequest();
}

bool ZEVcookieMgr::HandleResponse() {
  const AdReply reply = ReadAdReply(Reply());
  if (!reply.valid) return false;
  if (reply.status == 301 || reply.status == 302) {
    const std::optional<std::string> location = HeaderValue(reply, "location");
    if (!location) return false;
    OpenPage(*location);
    // True even if OpenPage opened nothing: the server has answered, and asking again is left out.
    return true;
  }
  if (reply.status != 200) return false;
  if (MediaTypeOf(HeaderValue(reply, "content-type").value_or("")) != "text/html" || !reply.hasBody) return false;
  // The search text ends in the opening quote, so an img tag with another attribute before src is
  // not found by it.
  const std::optional<std::string> address = QuotedValueAfter(reply.body, "<img src=\"");
  if (!address) return false;
  OpenPage(*address);
  return true;
}

void ZEVcookieMgr::OpenPage(const std::string& address) {
  std::string page = address;
  // A reply may give just a path on the server, which would fail the web link test; it is
  // completed with the link's server first.
  if (!page.empty() && (page.front() == '/' || page.front() == '\\')) page = AddressText(server_, page);
  if (!IsWebLink(page) || !OpenInBrowser(context_.owner, page, true, plat::SW_SHOWNORMAL))
    WriteShellLog("Ad click-through: the server's page is not a web address; nothing opened");
}

}  // namespace shell::ads
