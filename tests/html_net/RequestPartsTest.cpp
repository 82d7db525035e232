// The web fetcher's parts that need no peer: host and path checks, reply
// header parsing, the manager's settings, and requests refused before any
// connection.

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "html/ChunkedBodyDecoder.h"
#include "html/DownloadQueue.h"
#include "html/HTTPRequestLineReader.h"
#include "html/HTTPRequestMgr.h"
#include "html/HTTPRequestReply.h"
#include "html/HTTPRequestTarget.h"
#include "html/UrlResolver.h"
#include "html/WebCache.h"
#include "plat/socket.h"

namespace html {
namespace {

namespace fs = std::filesystem;

// The process id in the path keeps parallel test processes apart. Within one process the name must
// be unique, because a second call with the same name deletes what the first caller stored there.
std::string OwnFolder(const std::string& name) {
  const char* binary = std::getenv("ZEV_BINARY_DIR");
  fs::path folder = fs::path(binary ? binary : "/tmp") / "test-output" / "html_net_unit" / std::to_string(::getpid()) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

// A missing port means 80, while a colon must be followed by a whole number from 1 to 65535, so
// "a:" and "a:80x" are refused rather than defaulted. The name may have at most 127 characters.
TEST(RequestHost, IsSplitAndBounded) {
  struct Case {
    std::string host;
    bool ok;
    std::string name;
    int port;
  } cases[] = {
      {"10.0.0.1:8080", true, "10.0.0.1", 8080},
      {"www.zev.test", true, "www.zev.test", 80},
      {"a:1", true, "a", 1},
      {"a:65535", true, "a", 65535},
      {"a:65536", false, "", 0},
      {"a:0", false, "", 0},
      {"a:", false, "", 0},
      {"a:80x", false, "", 0},
      {"a:-1", false, "", 0},
      {":80", false, "", 0},
      {"", false, "", 0},
      {"bad host", false, "", 0},
      {"a\r\nX: y", false, "", 0},
      {"user@host", false, "", 0},
      {std::string(127, 'a'), true, std::string(127, 'a'), 80},
      {std::string(128, 'a'), false, "", 0},
  };
  for (const Case& c : cases) {
    auto parsed = ParseRequestHost(c.host);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.host;
    // A refused host yields no value, so the two checks below would dereference an empty optional
    // without this skip.
    if (!c.ok) continue;
    EXPECT_EQ(parsed->name, c.name);
    EXPECT_EQ(parsed->port, c.port);
  }
}

// The encoded line break keeps a path from starting a header line of its own. The length limit
// counts the leading slash: a slash plus kMaxRequestPathLength - 1 letters just fits, and one more
// letter is refused.
TEST(RequestPath, BlanksAndControlsAreEncodedOthersRefused) {
  struct Case {
    std::string path;
    std::optional<std::string> sent;
  } cases[] = {
      {"/a.html", "/a.html"},
      {"/a b.html?q=1&r=2", "/a%20b.html?q=1&r=2"},
      {"/x\r\nHost: evil\x01\x7f\xe9", "/x%0D%0AHost:%20evil%01%7F%E9"},
      {"a.html", std::nullopt},
      {"", std::nullopt},
      {"/" + std::string(kMaxRequestPathLength - 1, 'p'), "/" + std::string(kMaxRequestPathLength - 1, 'p')},
      {"/" + std::string(kMaxRequestPathLength, 'p'), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeRequestPath(c.path), c.sent) << c.path;
  // The query is cut off together with its question mark, so a password carried there does not
  // stay in the result.
  EXPECT_EQ(WithoutQuery("/login?password=secret"), "/login");
  EXPECT_EQ(WithoutQuery("/plain"), "/plain");
}

TEST(RequestPath, ResolvedPathsGoOnTheRequestLineUnchanged) {
  // The resolver and the request line share one encoding, so a path the
  // resolver encoded is never encoded a second time.
  for (const char* reference : {"a b.gif", "/x\xe9%41.gif", "../t\tab.html", "//h/p q"}) {
    // The %41 in the second reference shows why this holds: the encoder leaves a percent sign
    // alone. Were it turned into %25, a blank already sent as %20 would become %2520 on the second
    // pass.
    std::string path = ResolvePath(reference, "HTTP://www.test/dir/sub/page.html");
    EXPECT_EQ(EncodeRequestPath(path), path) << reference;
  }
}

TEST(RequestReply, StatusCodeAndHeaderFields) {
  struct Status {
    std::string line, code;
  } statuses[] = {
      {"HTTP/1.0 200 OK", "200"}, {"HTTP/1.1 404 Not Found", "404"}, {"HTTP/1.0 304", "?"}, {"garbage", "?"},
      {"HTTP/1.0  200 OK", ""},
  };
  // The expected codes fit the text between the first and second blank. "HTTP/1.0 304" has no
  // second blank and gives "?", while two blanks in a row enclose nothing and give an empty code.
  for (const Status& s : statuses) {
    HTTPRequestReply reply;
    reply.SetStatusLine(s.line);
    EXPECT_EQ(reply.StatusCode(), s.code) << s.line;
  }

  // One reply takes all these lines in turn, so their order matters: the bare "ETag" at the end
  // has no value and clears the "5f-1" stored earlier.
  HTTPRequestReply reply;
  for (const char* line : {"Server: nginx", "ETag: \"5f-1\"", "etag: lower", "Last-Modified: Tue, 01 Dec 2026 10:00:00 GMT",
                           "Content-Type: text/html", "Content-Location: /x", "Date: now", "Accept-Ranges: bytes",
                           "Content-Length: 42", "X-Other: 1", "ETag"})
    reply.AddHeaderLine(line);
  EXPECT_EQ(reply.server, "nginx");
  // Names are matched by exact case; the last matching line wins.
  EXPECT_EQ(reply.etag, "");
  EXPECT_EQ(reply.lastModified, "Tue, 01 Dec 2026 10:00:00 GMT");
  EXPECT_EQ(reply.contentType, "text/html");
  EXPECT_EQ(reply.contentLocation, "/x");
  EXPECT_EQ(reply.date, "now");
  EXPECT_EQ(reply.acceptRanges, "bytes");
  EXPECT_EQ(reply.LengthText(), "42");
}

// The limit itself is still allowed: with 1000, a length of 1000 is given and 1001 refused. Zero
// and an empty value both count as no length, and blanks around the number are ignored.
TEST(RequestReply, ContentLengthIsCheckedAgainstTheLimit) {
  using K = HTTPRequestReply::LengthKind;
  struct Case {
    std::string text;
    K kind;
    uint64_t length;
  } cases[] = {
      {"42", K::Given, 42},        {" 7 ", K::Given, 7},       {"0", K::None, 0},
      {"", K::None, 0},            {"-5", K::Refused, 0},      {"12abc", K::Refused, 0},
      {"1001", K::Refused, 0},     {"1000", K::Given, 1000},   {"99999999999999999999999", K::Refused, 0},
  };
  for (const Case& c : cases) {
    HTTPRequestReply reply;
    reply.AddHeaderLine("Content-Length: " + c.text);
    // Length must run before BodyLength, since the limit reaches the reply only through this call.
    // That is how 1001 comes to read as 0 on the next line.
    EXPECT_EQ(reply.Length(1000), c.kind) << c.text;
    EXPECT_EQ(reply.BodyLength(), c.length) << c.text;
  }
}

// Sizes are hexadecimal, so "a" and "B" announce 10 and 11 bytes, 21 in all. In the cap case, 40
// means 64 bytes and fills the body exactly, so the single byte of the next chunk is what breaks
// the limit. The 2000 zeros before a 1 are refused although the value is small.
TEST(ChunkedReply, DecodesTheSameAtEverySplitAndRefusesWhatIsNotChunked) {
  using Status = ChunkedBodyDecoder::Status;
  struct Case {
    std::string stream;
    Status fed, closed;  // after the whole stream, and after the server's close
    std::string body;
  } cases[] = {
      {"5\r\nHello\r\n0\r\n\r\n", Status::Done, Status::Done, "Hello"},
      // Upper and lower hex, an extension, bare line feeds, a trailer.
      {"a;x=1\r\n0123456789\r\nB\nabcdefghijk\n0\r\nExpires: never\r\n\r\n", Status::Done, Status::Done,
       "0123456789abcdefghijk"},
      // Bytes after the end are not the body's.
      {"1\r\nx\r\n0\r\n\r\nHTTP/1.1 200 OK", Status::Done, Status::Done, "x"},
      // The last chunk came, its trailer's end did not: the body is whole.
      {"1\r\nx\r\n0\r\n", Status::NeedMore, Status::Done, "x"},
      // Cut inside a chunk, or before the last one.
      {"5\r\nHel", Status::NeedMore, Status::NeedMore, "Hel"},
      {"5\r\nHello\r\n", Status::NeedMore, Status::NeedMore, "Hello"},
      {"zz\r\nHello\r\n0\r\n\r\n", Status::Malformed, Status::Malformed, ""},
      {"\r\nHello\r\n", Status::Malformed, Status::Malformed, ""},
      {"5 junk\r\nHello\r\n0\r\n\r\n", Status::Malformed, Status::Malformed, ""},
      // A chunk longer than it said.
      {"3\r\nHello\r\n0\r\n\r\n", Status::Malformed, Status::Malformed, "Hel"},
      // Over the cap of 64 bytes, by one chunk or by a size that would overflow.
      {"40\r\n" + std::string(64, 'a') + "\r\n1\r\nb\r\n0\r\n\r\n", Status::Malformed, Status::Malformed,
       std::string(64, 'a')},
      {"FFFFFFFFFFFFFFFFFFFF\r\n", Status::Malformed, Status::Malformed, ""},
      {std::string(2000, '0') + "1\r\n", Status::Malformed, Status::Malformed, ""},
  };
  for (const Case& c : cases) {
    // Both ends are included, so one of the two feeds is empty at split 0 and at the full size; an
    // empty feed must not change the state.
    for (size_t split = 0; split <= c.stream.size(); ++split) {
      // The decoder keeps its state between feeds, so each split needs a fresh one.
      ChunkedBodyDecoder decoder(64);
      decoder.Feed(c.stream.data(), split);
      decoder.Feed(c.stream.data() + split, c.stream.size() - split);
      // The state is read before Close because closing can change it: a stream ending in "0\r\n"
      // still needs more here, yet is done once the server has closed.
      EXPECT_EQ(decoder.Current(), c.fed) << c.stream.substr(0, 40) << " split " << split;
      EXPECT_EQ(decoder.Close(), c.closed) << c.stream.substr(0, 40) << " split " << split;
      // Bytes decoded before an error stay in the body, as with "Hel" from the chunk that was
      // longer than its size of 3. A caller has to look at the status, not at whether the body is
      // empty.
      EXPECT_EQ(std::string(decoder.Body().begin(), decoder.Body().end()), c.body)
          << c.stream.substr(0, 40) << " split " << split;
    }
  }
}

// Unlike the ETag name, this field name matches in any case. The value keeps its own case but
// loses the blanks around it, and a list such as "gzip, chunked" does not count as chunked.
TEST(ChunkedReply, TheCodingIsNamedInAnyCase) {
  struct Case {
    std::string line;
    std::string coding;
    bool chunked;
  } cases[] = {
      {"Transfer-Encoding: chunked", "chunked", true},
      {"transfer-encoding:Chunked  ", "Chunked", true},
      {"TRANSFER-ENCODING: gzip, chunked", "gzip, chunked", false},
      {"Transfer-Encodings: chunked", "", false},
      {"X-Transfer-Encoding: chunked", "", false},
  };
  for (const Case& c : cases) {
    HTTPRequestReply reply;
    reply.AddHeaderLine(c.line);
    EXPECT_EQ(reply.TransferEncoding(), c.coding) << c.line;
    EXPECT_EQ(reply.Chunked(), c.chunked) << c.line;
  }
}

TEST(RequestMgr, UserAgentWithoutTheVersionFile) {
  HTTPRequestMgr manager(OwnFolder("empty-system"));
  EXPECT_EQ(manager.VersionText(), "");
  EXPECT_EQ(manager.GetUserAgent(), "ZEVplay");
}

TEST(RequestMgr, QueueLeavesAChosenCacheFolderAlone) {
  std::string folder = OwnFolder("chosen") + "/Cache";
  HTTPRequestMgr manager("");
  // OwnFolder made only the parent, so this call has to create Cache itself, and the mode checked
  // below is the one it was given.
  ASSERT_TRUE(manager.SetCacheDir(folder));
  DownloadQueue queue(manager);
  EXPECT_EQ(manager.CacheDir(), folder);
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the permissions: access for
  // the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(RequestMgr, AnUnusableCacheFolderTurnsTheCacheOff) {
  std::string base = OwnFolder("unusable");
  std::ofstream(base + "/file") << "x";
  HTTPRequestMgr manager("");
  // A plain file stands where a parent folder is needed, so the folder cannot be created, whatever
  // rights the test runs with.
  EXPECT_FALSE(manager.SetCacheDir(base + "/file/Cache"));
  EXPECT_EQ(manager.CacheDir(), "");
  // Chosen all the same: a queue does not fall back to the default.
  DownloadQueue queue(manager);
  EXPECT_EQ(manager.CacheDir(), "");
}

TEST(RequestMgr, FirstQueueTakesThePrivateDefaultFolder) {
  std::string home = OwnFolder("xdg");
  const char* old = std::getenv("XDG_CACHE_HOME");
  // The value is copied because the setenv below may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
  HTTPRequestMgr manager("");
  DownloadQueue queue(manager);
  // This is an EXPECT so that a failure still reaches the line that restores the environment for
  // later tests in this process.
  EXPECT_EQ(manager.CacheDir(), home + "/zev/WebCache");
  // A variable that was not set before is removed, since setting it to an empty string would leave
  // it defined.
  if (old) ::setenv("XDG_CACHE_HOME", saved.c_str(), 1); else ::unsetenv("XDG_CACHE_HOME");
}

TEST(RequestMgr, PurgeRemovesEntriesOlderThanTheExpiry) {
  std::string folder = OwnFolder("purge");
  HTTPRequestMgr manager("");
  ASSERT_TRUE(manager.SetCacheDir(folder));
  WebCache cache(folder);
  ASSERT_TRUE(cache.StoreCache("HTTP://h/old", "", "", "o", 1));
  ASSERT_TRUE(cache.StoreCache("HTTP://h/recent", "", "", "r", 1));
  // Backdates an entry by setting the times of its file, so the test need not wait. It relies on
  // the cache's file naming, "M" plus the key's hash plus ".000"; if that changes, utime fails
  // here.
  auto age = [&](const std::string& key, int days) {
    std::string name = folder + "/M" + WebCache::HashKey(key) + ".000";
    struct utimbuf t;
    // The extra 60 seconds put an entry clearly past its whole days: 14 days become 1209660
    // seconds, over the expiry, while 13 days and a minute stay under it.
    t.actime = t.modtime = ::time(nullptr) - days * 86400 - 60;
    ASSERT_EQ(::utime(name.c_str(), &t), 0);
  };
  age("HTTP://h/old", 14);
  age("HTTP://h/recent", 13);
  EXPECT_EQ(manager.PurgeWebCache(), 1);
  EXPECT_FALSE(cache.LookupCache("HTTP://h/old").usable);
  EXPECT_TRUE(cache.LookupCache("HTTP://h/recent").usable);
}

// Waits at most 2000 times 10 ms, about 20 seconds, and then returns the request even if it has
// not finished, so callers must check its state. They must also release it.
HTTPRequest* RunToEnd(HTTPRequestMgr& manager, const std::string& host, const std::string& path) {
  HTTPRequest* request = manager.CreateRequest(host, path, true);
  for (int i = 0; i < 2000 && !request->Finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return request;
}

TEST(RequestRefused, BeforeAnyConnection) {
  // The resolver is shared by the whole process. This one finds no name, which makes
  // "unknown.test" fail without any DNS server, and the old one must be put back at the end.
  plat::Resolver old = plat::setResolver([](const std::string&, std::vector<uint32_t>&) { return plat::WSAHOST_NOT_FOUND; });
  HTTPRequestMgr manager("");
  struct Case {
    std::string host, path, error;
  } cases[] = {
      {"unknown.test", "/a", "Invalid server name"},
      {"127.0.0.1:99999", "/a", "Invalid server name"},
      {"bad host", "/a", "Invalid server name"},
      {std::string(200, 'h'), "/a", "Invalid server name"},
      {"127.0.0.1:1", "no-slash", "Invalid URL"},
  };
  for (const Case& c : cases) {
    HTTPRequest* request = RunToEnd(manager, c.host, c.path);
    EXPECT_EQ(request->GetState(), HTTPRequest::kFailed) << c.host;
    EXPECT_EQ(request->ErrorText(), c.error) << c.host;
    // A single attempt shows that a refusal is final and is not retried.
    EXPECT_EQ(request->Attempts(), 1) << c.host;
    // The checks above read the request, so the release comes last. Each request has to be
    // released for the manager's count to be back at zero after the loop.
    manager.ReleaseRequest(request);
  }
  EXPECT_EQ(manager.RequestCount(), 0u);
  plat::setResolver(old);
}

}  // namespace
}  // namespace html

namespace html {
namespace {

// A head read in two pieces split at every offset gives the same lines and body.
TEST(RequestLineReader, SameLinesAtEverySplit) {
  const std::string head = "HTTP/1.0 200 OK\r\nX-Long: " + std::string(400, 'a') + "\r\nETag: \"e\"\n\r\nBODY\r\n";
  // A line is cut to 255 characters: the 8 of "X-Long: " and 247 of the 400 letters. The other 153
  // are dropped and do not turn up as a line of their own.
  const std::vector<std::string> expected = {"HTTP/1.0 200 OK", "X-Long: " + std::string(247, 'a'), "ETag: \"e\"", ""};
  for (size_t split = 0; split <= head.size(); ++split) {
    HTTPRequestLineReader reader;
    std::vector<std::string> lines;
    std::string line;
    // Stops at the expected number of lines, the last being the blank one that ends the head.
    // Without that bound, NextLine could go on and take "BODY" as another line.
    auto drain = [&] {
      while (lines.size() < expected.size() && reader.NextLine(line)) lines.push_back(line);
    };
    reader.Append(head.data(), split);
    drain();
    reader.Append(head.data() + split, head.size() - split);
    drain();
    ASSERT_EQ(lines, expected) << split;
    // What follows the blank line comes back byte for byte, its own line ending included, since it
    // belongs to the body.
    std::vector<char> rest = reader.TakeRest();
    EXPECT_EQ(std::string(rest.begin(), rest.end()), "BODY\r\n") << split;
  }
}

// NextLine needs a line feed and leaves an unfinished line in place. LastLine then hands out that
// remainder once, and reports false when nothing is left, as it does on a reader that was never
// fed.
TEST(RequestLineReader, AClosedHeadEndsItsLastLine) {
  HTTPRequestLineReader reader;
  std::string line;
  EXPECT_FALSE(reader.LastLine(line));
  reader.Append("HTTP/1.0 500", 12);
  EXPECT_FALSE(reader.NextLine(line));
  ASSERT_TRUE(reader.LastLine(line));
  EXPECT_EQ(line, "HTTP/1.0 500");
  EXPECT_FALSE(reader.LastLine(line));
}

}  // namespace
}  // namespace html
