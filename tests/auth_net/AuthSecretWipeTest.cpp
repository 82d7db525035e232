// Secrets do not outlive their use: while a window is open, every block the
// process frees is searched for a secret before it goes back to the heap.
// This executable replaces the global allocation functions for that reason.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "AuthEntryPoints.h"
#include "AuthRecords.h"
#include "TestbedProcess.h"

namespace {

// What the scanner looks for, and how often it found it.
struct Scanner {
  std::atomic<bool> on{false};
  // A fixed array, so that setting the pattern allocates nothing through the replaced operators. A
  // secret must fit 128 bytes; the longest one here, 28 characters in UTF-16, takes 56.
  unsigned char pattern[128] = {};
  size_t patternSize = 0;
  std::atomic<int> found{0};
} scanner;

void scanFreed(void* block) {
  if (!block || !scanner.on.load(std::memory_order_relaxed)) return;
  // The usable size can exceed what was asked for, so the search also covers the slack at the
  // block's end.
  const size_t size = malloc_usable_size(block);
  if (size >= scanner.patternSize && memmem(block, size, scanner.pattern, scanner.patternSize) != nullptr)
    scanner.found.fetch_add(1);
}

void* allocate(size_t n) {
  // malloc(0) may return null, which would be taken for a failure, so an empty request asks for
  // one byte.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

// The scan has to come before free, after which the block's contents may no longer be read.
void release(void* p) noexcept {
  scanFreed(p);
  std::free(p);
}

}  // namespace

// Every replaced form gets its memory from malloc, because release hands each block to
// malloc_usable_size and free.
void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

using namespace authnettest;
using namespace zevauth;

namespace {

// Opens the scanner's window for one secret, given as its bytes.
class ScanWindow {
 public:
  explicit ScanWindow(const void* secret, size_t size) {
    std::memcpy(scanner.pattern, secret, size);
    scanner.patternSize = size;
    scanner.found = 0;
    // Switched on last, once the pattern, its size and the zeroed count are in place, since
    // scanFreed uses them as soon as it sees the flag.
    scanner.on = true;
  }
  ~ScanWindow() { scanner.on = false; }
  int Found() const { return scanner.found.load(); }
};

// Low byte first, the same layout putText gives a request, so 'c' becomes 63 00 and the pattern
// matches the password as it stands in the record.
std::string utf16le(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) out += {char(u & 0xFF), char(u >> 8)};
  return out;
}

class AuthSecretWipe : public ::testing::Test {
 protected:
  void SetUp() override { ResetClientForTests(); }
  void TearDown() override { ResetClientForTests(); }
};

TEST_F(AuthSecretWipe, DecryptedTextIsWipedOnEveryPath) {
  const std::string secret = "remembered-password-7";
  const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> sealed(64);
  int sealedSize = int(sealed.size());
  ASSERT_EQ(AuthEncrypt(key, 8, reinterpret_cast<const uint8_t*>(secret.data()), int(secret.size()), sealed.data(),
                        &sealedSize),
            0);
  // Declared outside the window because this buffer rightly ends up holding the text, and its own
  // release must not count as a find.
  std::vector<uint8_t> plain(64, 0);
  int found = 0;
  {
    ScanWindow window(secret.data(), secret.size());
    int size = 0;
    EXPECT_EQ(AuthDecrypt(key, 8, sealed.data(), sealedSize, nullptr, &size), 0);  // the size query
    // One byte too little room takes the path that returns 1; the full 64 bytes then take the
    // successful one.
    int small = size - 1;
    EXPECT_EQ(AuthDecrypt(key, 8, sealed.data(), sealedSize, plain.data(), &small), 1);
    int room = int(plain.size());
    EXPECT_EQ(AuthDecrypt(key, 8, sealed.data(), sealedSize, plain.data(), &room), 0);
    found = window.Found();
  }
  EXPECT_EQ(found, 0) << "freed blocks still held the decrypted text";
  // Compared only after the window has closed: the temporary string holds the secret too, and
  // freeing it inside would be counted.
  EXPECT_EQ(std::string(plain.begin(), plain.begin() + long(secret.size())), secret);
}

TEST_F(AuthSecretWipe, PasswordsAreWipedAfterTheLoginAndWithTheClient) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  auto init = initRecord("", 2000, 2000, 20000);
  ASSERT_EQ(AuthInit(init.data()), 0);
  AuthAddDirServer(server.DirAddress().c_str());
  const std::u16string password = u"correct-horse-battery-staple", newPassword = u"tr0ub4dor-and-three";
  // The first round creates the member with the old password and searches for that. The second
  // logs in with it, changes it and searches for the new one, so both rounds need the same running
  // server.
  for (const auto& [secret, create, change] :
       {std::tuple{password, 1u, std::u16string()}, std::tuple{newPassword, 0u, newPassword}}) {
    SCOPED_TRACE(std::string(secret.begin(), secret.end()));
    // The request holds the passwords in clear and is freed after the window closes, so only
    // blocks freed during the login and the reset are judged.
    auto request = loginRequest(u"rosa", password, change, create);
    std::vector<uint8_t> result(16);
    const std::string pattern = utf16le(secret);
    int found = 0, code = 0;
    {
      ScanWindow window(pattern.data(), pattern.size());
      code = AuthLogin(request.data(), result.data());
      ResetClientForTests();  // the client keeps the credentials until it goes
      found = window.Found();
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(found, 0) << "freed blocks still held the password";
    // The reset inside the window dropped the client's setup, so the next round needs a fresh init
    // and directory server.
    ASSERT_EQ(AuthInit(init.data()), 0);
    AuthAddDirServer(server.DirAddress().c_str());
  }
}

}  // namespace
