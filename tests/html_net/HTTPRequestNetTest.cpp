// HTTP requests against real peers on loopback: the exact request bytes, the
// web cache they fill and revalidate (nginx, python3's http.server), and the
// faults of the scripted server. Pauses between attempts go through an
// injected clock whose pauses pass at once.

#include <algorithm>
#include <mutex>

#include <gtest/gtest.h>

#include "NetPeers.h"
#include "html/HTTPRequest.h"
#include "html/HTTPRequestMgr.h"
#include "html/WebCache.h"
#include "plat/clock.h"
#include "plat/trace.h"

namespace html {
namespace {

using html_net::CaseFolder;
using html_net::Eventually;
using html_net::FaultServer;
using html_net::ReadFile;
using html_net::WriteFile;

// A clock that jumps over every pause instead of sleeping, and remembers them.
// The test may also move it forward and see how often it was read.
struct VirtualClock {
  std::mutex mutex;
  plat::DWORD offset = 0;
  std::vector<plat::DWORD> pauses;
  int reads = 0;

  void InstallIn(HTTPRequestSettings& settings) {
    settings.clock = [this] {
      std::lock_guard<std::mutex> lock(mutex);
      ++reads;
      return plat::tickCount() + offset;
    };
    settings.pause = [this](plat::HANDLE stop, plat::DWORD ms) {
      std::lock_guard<std::mutex> lock(mutex);
      pauses.push_back(ms);
      offset += ms;
      return plat::waitForSingleObject(stop, 0) == plat::WAIT_TIMEOUT;
    };
  }
  std::vector<plat::DWORD> Pauses() {
    std::lock_guard<std::mutex> lock(mutex);
    return pauses;
  }
  void Advance(plat::DWORD ms) {
    std::lock_guard<std::mutex> lock(mutex);
    offset += ms;
  }
  int Reads() {
    std::lock_guard<std::mutex> lock(mutex);
    return reads;
  }
};

class RequestNet : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = CaseFolder();
    cacheDir_ = folder_ + "/cache";
    ASSERT_TRUE(manager_.SetCacheDir(cacheDir_));
    clock_.InstallIn(manager_.Settings());
  }

  // Runs a request to its end; the test owns it until it releases it.
  HTTPRequest* Fetch(const std::string& host, const std::string& path) {
    HTTPRequest* request = manager_.CreateRequest(host, path, true);
    EXPECT_TRUE(Eventually([&] { return request->Finished(); }, 60)) << path;
    return request;
  }
  std::string Body(HTTPRequest* r) const { return std::string(r->Data(), r->Size()); }
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    for (const auto& e : html_net::fs::directory_iterator(cacheDir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder_;
  std::string cacheDir_;
  VirtualClock clock_;  // outlives the manager and so every request
  HTTPRequestMgr manager_{""};
};

TEST_F(RequestNet, RequestBytesAreExactAndTheBodyIsReadToClose) {
  FaultServer echo("echo", folder_);
  HTTPRequest* request = Fetch(echo.Host(), "/a.html");
  ASSERT_EQ(request->GetState(), HTTPRequest::kDone) << request->ErrorText();
  EXPECT_EQ(Body(request), "GET /a.html HTTP/1.0\r\nAccept: */*\r\nUser-Agent: ZEVplay;\r\nHost: " + echo.Host() +
                               "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(request->Data()[request->Size()], '\0');
  EXPECT_EQ(request->Reply().contentType, "text/plain");
  manager_.ReleaseRequest(request);

  // Blanks and line breaks in a path never reach the request line as such;
  // a referrer is sent as "Refer:".
  request = manager_.CreateRequest(echo.Host(), "/a b\r\nX: 1", false);
  request->SetReferrer("http://zev.test/from.html");
  request->Start();
  ASSERT_TRUE(Eventually([&] { return request->Finished(); }));
  EXPECT_EQ(Body(request).substr(0, Body(request).find("User-Agent")),
            "GET /a%20b%0D%0AX:%201 HTTP/1.0\r\nAccept: */*\r\nRefer: http://zev.test/from.html\r\n");
  manager_.ReleaseRequest(request);
}

TEST_F(RequestNet, UserAgentCarriesTheVersionOfTamberNW) {
  std::string system = folder_ + "/system";
  html_net::fs::create_directories(system);
  html_net::fs::copy_file(ZEV_TAMBERNW_MODULE, system + "/TamberNW.so");
  HTTPRequestMgr manager(system);
  EXPECT_EQ(manager.GetUserAgent(), "ZEVplay 1.2.3.4");
  FaultServer echo("echo", folder_);
  HTTPRequest* request = manager.CreateRequest(echo.Host(), "/a.html", true);
  ASSERT_TRUE(Eventually([&] { return request->Finished(); }));
  EXPECT_NE(Body(request).find("\r\nUser-Agent: ZEVplay 1.2.3.4;\r\n"), std::string::npos) << Body(request);
  manager.ReleaseRequest(request);
}

TEST_F(RequestNet, ValidatorsAreSentOnlyWhenStored) {
  FaultServer echo("echo", folder_);
  struct Case {
    std::string etag, lastModified, lines;
  } cases[] = {
      {"\"e1\"", "Mon, 01 Dec 2026 10:00:00 GMT",
       "If-Modified-Since: Mon, 01 Dec 2026 10:00:00 GMT\r\nIf-None-Match: \"e1\"\r\n"},
      {"\"e2\"", "", "If-None-Match: \"e2\"\r\n"},
      {"", "Tue, 02 Dec 2026 10:00:00 GMT", "If-Modified-Since: Tue, 02 Dec 2026 10:00:00 GMT\r\n"},
  };
  WebCache cache(cacheDir_);
  int n = 0;
  for (const Case& c : cases) {
    std::string path = "/v" + std::to_string(n++);
    ASSERT_TRUE(cache.StoreCache(WebCache::CacheKey(echo.Host(), path), c.etag, c.lastModified, "old", 3));
    HTTPRequest* request = Fetch(echo.Host(), path);
    std::string sent = Body(request);
    EXPECT_NE(sent.find("Accept: */*\r\n" + c.lines + "User-Agent: "), std::string::npos) << sent;
    manager_.ReleaseRequest(request);
    // The 200 replaced the old copy: one entry, the new body.
    WebCache::LookupResult found = cache.LookupCache(WebCache::CacheKey(echo.Host(), path));
    ASSERT_TRUE(found.usable);
    EXPECT_EQ(ReadFile(found.copy.dataFile), sent);
  }
  EXPECT_EQ(CacheFiles().size(), 2 * std::size(cases));
}

TEST_F(RequestNet, NginxStoresRevalidatesAndFails404AtOnce) {
  std::string root = folder_ + "/www";
  html_net::fs::create_directories(root);
  WriteFile(root + "/page.html", "<p>hello</p>");
  html_net::Nginx nginx(folder_ + "/nginx", root);

  HTTPRequest* first = Fetch(nginx.Host(), "/page.html");
  ASSERT_EQ(first->GetState(), HTTPRequest::kDone) << first->ErrorText();
  EXPECT_EQ(Body(first), "<p>hello</p>");
  EXPECT_FALSE(first->FromCache());
  std::string etag = first->Reply().etag;
  std::string lastModified = first->Reply().lastModified;
  EXPECT_FALSE(etag.empty());
  manager_.ReleaseRequest(first);

  std::string hash = WebCache::HashKey("HTTP://" + nginx.Host() + "/page.html");
  EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"D" + hash + ".000", "M" + hash + ".000"}));
  EXPECT_EQ(ReadFile(cacheDir_ + "/M" + hash + ".000"), "HTTP://" + nginx.Host() + "/page.html\r\n" + cacheDir_ + "/D" +
                                                             hash + ".000\r\n" + etag + "\r\n12\r\n" + lastModified + "\r\n");

  HTTPRequest* second = Fetch(nginx.Host(), "/page.html");
  ASSERT_EQ(second->GetState(), HTTPRequest::kDone) << second->ErrorText();
  EXPECT_EQ(second->Reply().StatusCode(), "304");
  EXPECT_TRUE(second->FromCache());
  EXPECT_EQ(Body(second), "<p>hello</p>");
  manager_.ReleaseRequest(second);

  // A copy whose data file went missing is replaced after the next 200.
  html_net::fs::remove(cacheDir_ + "/D" + hash + ".000");
  HTTPRequest* third = Fetch(nginx.Host(), "/page.html");
  EXPECT_EQ(third->Reply().StatusCode(), "200");
  manager_.ReleaseRequest(third);
  EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"D" + hash + ".000", "M" + hash + ".000"}));

  HTTPRequest* missing = Fetch(nginx.Host(), "/missing.html");
  EXPECT_EQ(missing->GetState(), HTTPRequest::kFailed);
  EXPECT_EQ(missing->ErrorText(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(missing->Attempts(), 1);
  EXPECT_TRUE(clock_.Pauses().empty());
  manager_.ReleaseRequest(missing);
  EXPECT_EQ(CacheFiles().size(), 2u);
}

TEST_F(RequestNet, PythonHttpServerAnswers304ToLastModifiedAlone) {
  std::string root = folder_ + "/www";
  html_net::fs::create_directories(root);
  WriteFile(root + "/shell.cfg", "[Shell]\nVersion=1\n");
  html_net::PythonHttpServer server(folder_ + "/py", root);

  HTTPRequest* first = Fetch(server.Host(), "/shell.cfg");
  ASSERT_EQ(first->GetState(), HTTPRequest::kDone) << first->ErrorText();
  EXPECT_TRUE(first->Reply().etag.empty());
  manager_.ReleaseRequest(first);
  // No ETag was stored, so only If-Modified-Since goes out, and the server
  // (which ignores it beside an If-None-Match) confirms the copy.
  HTTPRequest* second = Fetch(server.Host(), "/shell.cfg");
  ASSERT_EQ(second->GetState(), HTTPRequest::kDone) << second->ErrorText();
  EXPECT_EQ(second->Reply().StatusCode(), "304");
  EXPECT_EQ(Body(second), "[Shell]\nVersion=1\n");
  manager_.ReleaseRequest(second);
}

TEST_F(RequestNet, ServerErrorsAreTriedThreeTimesWithPauses) {
  FaultServer server("status500", folder_);
  HTTPRequest* request = Fetch(server.Host(), "/busy");
  EXPECT_EQ(request->GetState(), HTTPRequest::kFailed);
  EXPECT_EQ(request->ErrorText(), "HTTP/1.0 500 Internal Server Error");
  EXPECT_EQ(request->Attempts(), 3);
  EXPECT_EQ(server.Count("HIT /busy"), 3);
  EXPECT_EQ(clock_.Pauses(), (std::vector<plat::DWORD>{2000, 2000}));
  manager_.ReleaseRequest(request);
  EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(RequestNet, FaultsEndInTheirErrorsAndAreNeverCached) {
  struct Case {
    std::string mode;
    HTTPRequest::State state;
    std::string error;
    int attempts;
  } cases[] = {
      {"close", HTTPRequest::kFailed, "Read (ReadString) Failed", 3},
      {"hugelength", HTTPRequest::kFailed, "HTTP ReadData Error", 1},
      {"neglength", HTTPRequest::kFailed, "HTTP ReadData Error", 1},
      {"short", HTTPRequest::kFailed, "HTTP ReadData Error", 3},
      // Nothing cached to answer a 304 with.
      {"status304", HTTPRequest::kFailed, "Failed to load cached file", 1},
      {"emptystatus", HTTPRequest::kFailed, "Read (ReadString) Failed", 3},
      // A head over its bounds says so, and the same head is not asked for again.
      {"manyheaders", HTTPRequest::kFailed, "Reply Header Too Large", 1},
      {"bighead", HTTPRequest::kFailed, "Reply Header Too Large", 1},
      // What came before the reset is handed over, but not kept as a page.
      {"reset", HTTPRequest::kDone, "", 1},
  };
  for (const Case& c : cases) {
    std::string sub = folder_ + "/" + c.mode;
    html_net::fs::create_directories(sub);
    FaultServer server(c.mode, sub);
    HTTPRequest* request = Fetch(server.Host(), "/f");
    EXPECT_EQ(request->GetState(), c.state) << c.mode;
    EXPECT_EQ(request->ErrorText(), c.error) << c.mode;
    EXPECT_EQ(request->Attempts(), c.attempts) << c.mode;
    EXPECT_EQ(server.Count("HIT"), c.attempts) << c.mode;
    // Whatever the end, the data is followed by a zero byte.
    EXPECT_EQ(request->Data()[request->Size()], '\0') << c.mode;
    if (c.mode == "reset") {
      EXPECT_LE(request->Size(), 5000u);
    }
    manager_.ReleaseRequest(request);
    EXPECT_TRUE(CacheFiles().empty()) << c.mode;
  }
}

TEST_F(RequestNet, ABodyReadToCloseIsCapped) {
  manager_.Settings().maxBodySize = 1000;
  FaultServer server("reset", folder_);
  HTTPRequest* request = Fetch(server.Host(), "/big");
  EXPECT_EQ(request->GetState(), HTTPRequest::kFailed);
  EXPECT_EQ(request->ErrorText(), "HTTP ReadData Error");
  EXPECT_EQ(request->Attempts(), 1);
  manager_.ReleaseRequest(request);
}

TEST_F(RequestNet, OverlongHeaderLinesAreCutNotSplit) {
  FaultServer server("longline", folder_);
  HTTPRequest* request = Fetch(server.Host(), "/long");
  ASSERT_EQ(request->GetState(), HTTPRequest::kDone) << request->ErrorText();
  EXPECT_EQ(request->Reply().contentType, "text/x-long");
  EXPECT_EQ(Body(request), "body");
  manager_.ReleaseRequest(request);
}

// Servers that answer our HTTP/1.0 request in 1.1 and chunk the body: the
// page is the chunks' bytes, never their sizes; anything else is refused.
class ChunkedReply : public RequestNet {};

TEST_F(ChunkedReply, IsDecodedCachedOrRefused) {
  struct Case {
    std::string mode;
    HTTPRequest::State state;
    std::string body, error;
    int attempts;
  } cases[] = {
      {"chunked", HTTPRequest::kDone, "Hello, chunked world!", "", 1},
      // Cut before the last chunk: like a short body, an error tried again.
      {"chunkedcut", HTTPRequest::kFailed, "", "HTTP ReadData Error", 3},
      {"chunkedbad", HTTPRequest::kFailed, "", "HTTP ReadData Error", 1},
      // A coding we cannot undo is refused, not shown.
      {"gzipcoded", HTTPRequest::kFailed, "", "Unsupported Transfer-Encoding", 1},
  };
  for (const Case& c : cases) {
    std::string sub = folder_ + "/" + c.mode;
    html_net::fs::create_directories(sub);
    FaultServer server(c.mode, sub);
    HTTPRequest* request = Fetch(server.Host(), "/page.html");
    EXPECT_EQ(request->GetState(), c.state) << c.mode;
    EXPECT_EQ(Body(request), c.body) << c.mode;
    EXPECT_EQ(request->Data()[request->Size()], '\0') << c.mode;
    EXPECT_EQ(request->ErrorText(), c.error) << c.mode;
    EXPECT_EQ(request->Attempts(), c.attempts) << c.mode;
    manager_.ReleaseRequest(request);
  }
  // The decoded page is what the cache keeps.
  std::vector<std::string> files = CacheFiles();
  ASSERT_FALSE(files.empty());
  bool stored = false;
  for (const std::string& name : files)
    stored = stored || ReadFile(cacheDir_ + "/" + name) == "Hello, chunked world!";
  EXPECT_TRUE(stored);
}

TEST_F(RequestNet, RefusedConnectsAreRetriedOnlyWhileOffline) {
  int port = zevtest::FreeLoopbackPort();
  std::string host = "127.0.0.1:" + std::to_string(port);
  HTTPRequest* online = Fetch(host, "/x");
  EXPECT_EQ(online->ErrorText(), "Connect Timeout");
  EXPECT_EQ(online->Attempts(), 1);
  manager_.ReleaseRequest(online);

  manager_.SetOnline(false);
  HTTPRequest* offline = Fetch(host, "/x");
  EXPECT_EQ(offline->ErrorText(), "Connect Timeout");
  EXPECT_EQ(offline->Attempts(), 3);
  manager_.ReleaseRequest(offline);
}

TEST_F(RequestNet, ReleaseEndsARunningRequestAtOnce) {
  FaultServer server("hold", folder_);
  // Default waits of 40 s: only the stop event can end this one early.
  HTTPRequest* request = manager_.CreateRequest(server.Host(), "/stall?token=secret", true);
  ASSERT_TRUE(Eventually([&] { return server.Count("HIT /stall") == 1; }));
  std::vector<std::string> traces;
  std::mutex traceMutex;
  plat::TraceSink old = plat::setTraceSink([&](std::string_view line) {
    std::lock_guard<std::mutex> lock(traceMutex);
    traces.emplace_back(line);
  });
  manager_.ReleaseRequest(request);
  EXPECT_EQ(manager_.RequestCount(), 0u);
  // The worker closed its connection instead of waiting out its 40 s.
  EXPECT_TRUE(Eventually([&] { return server.Count("CLOSED /stall") == 1; }, 10));
  EXPECT_EQ(server.Count("HIT"), 1);
  plat::setTraceSink(old);
  std::lock_guard<std::mutex> lock(traceMutex);
  ASSERT_FALSE(traces.empty());
  for (const std::string& line : traces) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(RequestNet, StopDuringThePauseEndsTheWorker) {
  FaultServer server("status500", folder_);
  HTTPRequestSettings settings;
  settings.retryPauseMs = 60000;
  auto request = std::make_shared<HTTPRequest>(server.Host(), "/busy", HTTPRequest::Context{"ZEVplay", "", nullptr, settings, nullptr});
  request->Start();
  ASSERT_TRUE(Eventually([&] { return server.Count("HIT") == 1; }));
  request->Stop();
  EXPECT_TRUE(request->JoinWorker(10000));
  EXPECT_EQ(request->GetState(), HTTPRequest::kFailed);
  EXPECT_EQ(request->Attempts(), 1);
}

TEST_F(RequestNet, BodiesEndAtTheCloseOrAfterAWaitWithoutData) {
  // The server sends a byte, then goes quiet while the clock moves on by
  // the given time. A request has no bound on its whole run: only one wait
  // of 40 s without data ends a body.
  struct Case {
    std::string path;
    plat::DWORD quiet;  // after each of the first two bytes
    std::string body;
    bool cached;
  } cases[] = {
      {"/trickle/length", 39000, "abc", true},
      {"/trickle/open", 39000, "abc", true},
      // Without a length, the body ends with what came; it is not kept as a page.
      {"/trickle/open", 41000, "a", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " quiet " + std::to_string(c.quiet));
    std::string sub = folder_ + "/trickle" + std::to_string(index++);
    html_net::fs::create_directories(sub);
    FaultServer server("trickle", sub);
    HTTPRequest* request = manager_.CreateRequest(server.Host(), c.path, true);
    for (int part = 1; part <= 2 && !request->Finished(); ++part) {
      ASSERT_TRUE(Eventually([&] { return server.Count("PART " + std::to_string(part)) == 1; }));
      // A few more reads of the clock: the worker has taken the byte and waits for the next.
      int seen = clock_.Reads();
      ASSERT_TRUE(Eventually([&] { return clock_.Reads() >= seen + 4; }));
      clock_.Advance(c.quiet);
      if (c.quiet > 40000) {
        ASSERT_TRUE(Eventually([&] { return request->Finished(); }));
      }
      server.Open("go" + std::to_string(part));
    }
    ASSERT_TRUE(Eventually([&] { return request->Finished(); }));
    EXPECT_EQ(request->GetState(), HTTPRequest::kDone) << request->ErrorText();
    EXPECT_EQ(Body(request), c.body);
    EXPECT_EQ(request->Data()[request->Size()], '\0');
    manager_.ReleaseRequest(request);
    EXPECT_EQ(!CacheFiles().empty(), c.cached);
    html_net::fs::remove_all(cacheDir_);
    ASSERT_TRUE(manager_.SetCacheDir(cacheDir_));
  }
}

}  // namespace
}  // namespace html
