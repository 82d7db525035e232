// The client's entry points against the testbed's directory, authentication
// and profile servers on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <memory>
#include <thread>

#include "AuthClient.h"
#include "AuthEntryPoints.h"
#include "AuthRecords.h"
#include "TestbedProcess.h"

using namespace authnettest;
using namespace zevauth;

namespace {

std::string deadAddress() { return "127.0.0.1:" + std::to_string(refusingLoopbackPort()); }

class AuthTestbed : public ::testing::Test {
 protected:
  void SetUp() override { ResetClientForTests(); }
  void TearDown() override { ResetClientForTests(); }
  void Init(uint32_t wait = 20000) {
    auto record = initRecord("", 2000, 2000, wait);
    ASSERT_EQ(AuthInit(record.data()), 0);
  }
  int Login(const std::u16string& member, const std::u16string& password, const std::u16string& newPassword = u"",
            uint32_t create = 0) {
    auto request = loginRequest(member, password, newPassword, create);
    lastResult.assign(16, 0xEE);
    const int r = AuthLogin(request.data(), lastResult.data());
    lastUserId = get32(lastResult, 4);
    return r;
  }
  int Detail() {
    int detail = 0;
    AuthGetLastError(&detail, nullptr);
    return detail;
  }
  std::string ErrorText() {
    std::vector<char> text(kErrorTextCapacity);
    int detail = 0;
    AuthGetLastError(&detail, text.data());
    return text.data();
  }
  uint32_t lastUserId = 0;
  std::vector<uint8_t> lastResult;
};

TEST_F(AuthTestbed, AccountsLoginsAndPasswordChanges) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  Init();
  AuthAddDirServer(server.DirAddress().c_str());
  EXPECT_EQ(Login(u"ann", u"secret", u"", 1), 0);
  EXPECT_NE(lastUserId, 0u);
  // The testbed's certificates carry CommunityId 0x0A0B0C0D and TrustLevel
  // 0x0E0F: little-endian at offsets 8 and 12, the last two bytes untouched.
  EXPECT_EQ(std::vector<uint8_t>(lastResult.begin() + 8, lastResult.end()),
            (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0xEE, 0xEE}));
  EXPECT_TRUE(TheClient().KeyBlockVerified());
  int size = 0;
  EXPECT_EQ(AuthGetCertificate(nullptr, &size), 0);
  EXPECT_GT(size, 0);

  // A second login goes straight to the login request: one connection.
  const int before = TheClient().ConnectsStarted();
  EXPECT_EQ(Login(u"ann", u"secret"), 0);
  EXPECT_EQ(TheClient().ConnectsStarted() - before, 1);

  EXPECT_EQ(Login(u"ann", u"secret", u"", 1), -6);   // name taken
  EXPECT_EQ(Login(u"ann", u"wrong"), -10);           // wrong password: not recognized
  EXPECT_EQ(TheClient().UserId(), 0u);
  EXPECT_EQ(AuthGetCertificate(nullptr, &size), -12);
  EXPECT_EQ(Login(u"bob", u"x"), -10);
  EXPECT_EQ(ErrorText(), "Member. not found");
  EXPECT_EQ(Detail(), -1506);

  EXPECT_EQ(Login(u"ann", u"secret", u"better"), 0);  // change of password
  EXPECT_EQ(Login(u"ann", u"secret"), -10);
  EXPECT_EQ(Login(u"ann", u"better"), 0);
  EXPECT_EQ(Login(u"ann", u"better", u"", 2), 0);  // create flag 2 is a login
}

TEST_F(AuthTestbed, ProfilesAreCreatedReadUpdatedAndQueried) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  Init();
  AuthAddDirServer(server.DirAddress().c_str());
  ASSERT_EQ(Login(u"cleo", u"pw", u"", 1), 0);

  // A new member has no profile yet: the calls say so with -15.
  int held = 7;
  EXPECT_EQ(AuthQueryProfile(-1, &held), -15);
  EXPECT_EQ(held, 0);
  auto none = profileRecord(1u << 2);
  int noneMask = 7;
  EXPECT_EQ(AuthReadProfile(none.data(), &noneMask), -15);

  auto record = profileRecord((1u << 2) | (1u << 7) | (1u << 5));
  putText(record, fieldOffset(2), u"Cleo");
  putText(record, fieldOffset(7), u"Lyon");
  putText(record, fieldOffset(5), u"1970-01-01");
  EXPECT_EQ(AuthCreateProfile(record.data()), 0);

  auto update = profileRecord(1u << 7);
  putText(update, fieldOffset(7), u"Nantes");
  int value = -1;
  EXPECT_EQ(AuthUpdateProfile(update.data(), &value), 0);
  EXPECT_EQ(value, 1);

  auto read = profileRecord((1u << 2) | (1u << 7) | (1u << 3));
  putText(read, fieldOffset(11), u"stale");
  int mask = 0;
  EXPECT_EQ(AuthReadProfile(read.data(), &mask), 0);
  EXPECT_EQ(uint32_t(mask), (1u << 2) | (1u << 7));
  EXPECT_EQ(getText(read, fieldOffset(2), 256), u"Cleo");
  EXPECT_EQ(getText(read, fieldOffset(7), 256), u"Nantes");
  EXPECT_EQ(getText(read, fieldOffset(3), 256), u"");
  EXPECT_EQ(getText(read, fieldOffset(11), 256), u"");  // every slot is written

  EXPECT_EQ(AuthQueryProfile((1 << 5) | (1 << 9), &held), 0);
  EXPECT_EQ(held, 1 << 5);

  // Nineteen full fields do not fit one request: refused before sending.
  auto huge = profileRecord((1u << 19) - 1);
  for (int field = 0; field < 19; ++field) putText(huge, fieldOffset(field), std::u16string(255, u'z'));
  EXPECT_EQ(AuthUpdateProfile(huge.data(), &value), -20);
  int detail = 0;
  AuthGetLastError(&detail, nullptr);
  EXPECT_GE(detail, 3072);
  EXPECT_EQ(AuthQueryProfile(1 << 2, &held), 0);
  EXPECT_EQ(held, 1 << 2);
}

TEST_F(AuthTestbed, ExpiredCertificateLogsInAgainBeforeProfileCall) {
  TestbedOptions options;
  options.certificateLifetime = 60;
  TestbedProcess server(options);
  ASSERT_TRUE(server.Running());
  Init();
  AuthAddDirServer(server.DirAddress().c_str());
  ASSERT_EQ(Login(u"dora", u"pw", u"", 1), 0);
  auto record = profileRecord(1u << 1);
  putText(record, fieldOffset(1), u"x");
  ASSERT_EQ(AuthCreateProfile(record.data()), 0);  // directory + peer authentication

  int held = 0;
  int before = TheClient().ConnectsStarted();
  ASSERT_EQ(AuthQueryProfile(1 << 1, &held), 0);
  EXPECT_EQ(TheClient().ConnectsStarted() - before, 1);  // peer authentication only

  const int64_t later = std::time(nullptr) + 120;
  TheClient().localTime = [later] { return later; };
  before = TheClient().ConnectsStarted();
  EXPECT_EQ(AuthQueryProfile(1 << 1, &held), 0);
  EXPECT_EQ(held, 1 << 1);
  EXPECT_EQ(TheClient().ConnectsStarted() - before, 2);  // re-login, then peer authentication
}

TEST_F(AuthTestbed, FailsOverPastRefusingServers) {
  TestbedOptions options;
  options.authList = {deadAddress(), "self", deadAddress()};
  TestbedProcess server(options);
  ASSERT_TRUE(server.Running());
  Init();
  AuthAddDirServer(deadAddress().c_str());
  AuthAddDirServer(server.DirAddress().c_str());
  // Whatever order the shuffle gave, the live server is found.
  EXPECT_EQ(Login(u"eve", u"pw", u"", 1), 0);
  EXPECT_EQ(TheClient().AuthServers().size(), 3u);
}

TEST_F(AuthTestbed, TheServerThatAnsweredIsTriedFirstNextTime) {
  auto second = std::make_unique<TestbedProcess>();
  ASSERT_TRUE(second->Running());
  TestbedOptions options;
  options.authList = {"self", "127.0.0.1:" + std::to_string(second->authPort)};
  auto first = std::make_unique<TestbedProcess>(options);
  ASSERT_TRUE(first->Running());
  Init();
  AuthAddDirServer(first->DirAddress().c_str());
  ASSERT_EQ(Login(u"ola", u"pw", u"", 1), 0);
  // Stop the server at the head of the shuffled list: the next login fails
  // over to the other one...
  ASSERT_EQ(TheClient().AuthServers().size(), 2u);
  const bool firstAtHead = TheClient().AuthServers()[0].port == first->authPort;
  (firstAtHead ? first : second).reset();
  int before = TheClient().ConnectsStarted();
  EXPECT_EQ(Login(u"pia", u"pw", u"", 1), 0);
  EXPECT_EQ(TheClient().ConnectsStarted() - before, 2);
  // ...which is tried first from then on.
  before = TheClient().ConnectsStarted();
  EXPECT_EQ(Login(u"quin", u"pw", u"", 1), 0);
  EXPECT_EQ(TheClient().ConnectsStarted() - before, 1);
}

TEST_F(AuthTestbed, AllAuthenticationServersRefusingGivesMinus2) {
  TestbedOptions options;
  options.authList = {deadAddress(), deadAddress()};
  TestbedProcess server(options);
  ASSERT_TRUE(server.Running());
  Init();
  AuthAddDirServer(server.DirAddress().c_str());
  const int before = TheClient().ConnectsStarted();
  EXPECT_EQ(Login(u"eve", u"pw", u"", 1), -2);
  EXPECT_EQ(TheClient().ConnectsStarted() - before, 1 + 4);  // directory, then two passes of two
  // The next exchange starts again with a first pass.
  EXPECT_EQ(TheClient().PassCounter(), 0);
}

TEST_F(AuthTestbed, AllDirectoryServersRefusingGivesMinus2AfterTwoPasses) {
  Init();
  AuthAddDirServer(deadAddress().c_str());
  AuthAddDirServer(deadAddress().c_str());
  EXPECT_EQ(Login(u"eve", u"pw"), -2);
  EXPECT_EQ(TheClient().ConnectsStarted(), 4);
  EXPECT_EQ(TheClient().PassCounter(), 0);
  // Each failed connect was counted up and down again.
  EXPECT_EQ(TheClient().CurrentConnections(), 0);
  EXPECT_EQ(TheClient().PendingConnects(), 0u);
}

TEST_F(AuthTestbed, FailOverReachesTheThirdDirectoryServer) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  Init();
  AuthAddDirServer(deadAddress().c_str());
  AuthAddDirServer(deadAddress().c_str());
  AuthAddDirServer(server.DirAddress().c_str());
  EXPECT_EQ(Login(u"fay", u"pw", u"", 1), 0);
}

TEST_F(AuthTestbed, SilentServerTimesOutWithTheWorkerJoined) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  server.Control("mode=stall\n");
  Init(300);
  AuthAddDirServer(server.DirAddress().c_str());
  EXPECT_EQ(Login(u"gil", u"pw"), -16);
  // The client is usable again at once: the worker is gone and the slots free.
  // (A real login takes longer than the short wait on a loaded machine.)
  server.Control("");
  TheClient().workerWaitTimeout = 20000;
  EXPECT_EQ(Login(u"gil", u"pw", u"", 1), 0);
}

TEST_F(AuthTestbed, RepliesSentOneByteAtATimeStillWork) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  server.Control("mode=bytewise\n");
  Init();
  AuthAddDirServer(server.DirAddress().c_str());
  EXPECT_EQ(Login(u"hal", u"pw", u"", 1), 0);
}

TEST_F(AuthTestbed, KeyBlockHandedOverInALoginReplyIsUsedNext) {
  TestbedOptions options;
  options.record = true;
  TestbedProcess server(options);
  ASSERT_TRUE(server.Running());
  Init();
  AuthAddDirServer(server.DirAddress().c_str());
  ASSERT_EQ(Login(u"kai", u"pw", u"", 1), 0);
  server.Control("keyblock-in-reply=8\n");
  ASSERT_EQ(Login(u"kai", u"pw"), 0);
  server.Control("");
  // The next login names block 8 at once: one connection, no refusal.
  const int before = TheClient().ConnectsStarted();
  EXPECT_EQ(Login(u"kai", u"pw"), 0);
  EXPECT_EQ(TheClient().ConnectsStarted() - before, 1);
  const std::vector<ReceivedMessage> received = server.Received();
  ASSERT_FALSE(received.empty());
  ASSERT_GE(received.back().bytes.size(), 14u);
  EXPECT_EQ(received.back().server, "auth");
  EXPECT_EQ(received.back().bytes[12] | (received.back().bytes[13] << 8), 8);
}

TEST_F(AuthTestbed, ChangedKeyBlockIsFetchedAgainAndTheLoginRetriedOnce) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  Init();
  AuthAddDirServer(server.DirAddress().c_str());
  ASSERT_EQ(Login(u"lea", u"pw", u"", 1), 0);
  // The service moved to block 8 without saying so: the login naming block 7
  // is refused, the block fetched again and the login retried.
  server.Control("keyblock=8\n");
  int before = TheClient().ConnectsStarted();
  EXPECT_EQ(Login(u"lea", u"pw"), 0);
  EXPECT_EQ(TheClient().ConnectsStarted() - before, 3);
  EXPECT_EQ(ErrorText(), "");  // the refused attempt leaves no text behind
  // Refused again after the fetch: no further attempt.
  server.Control("malformed=login-staleblock\n");
  before = TheClient().ConnectsStarted();
  EXPECT_EQ(Login(u"lea", u"pw"), -5);
  EXPECT_EQ(Detail(), -1504);
  EXPECT_EQ(TheClient().ConnectsStarted() - before, 3);
}

TEST_F(AuthTestbed, WorkerWaitsOnTheSocketsInsteadOfPolling) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  // Three replies held back 300 ms each: a worker that polled would make
  // hundreds of passes; one that waits on its sockets wakes a few dozen times.
  server.Control("mode=delay\ndelay=300\n");
  Init();
  AuthAddDirServer(server.DirAddress().c_str());
  const uint32_t before = TheClient().PassCount();
  EXPECT_EQ(Login(u"ivo", u"pw", u"", 1), 0);
  EXPECT_LT(TheClient().PassCount() - before, 150u);
}

TEST_F(AuthTestbed, TimedOutWorkerEndsBeforeTheLoginReturns) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  Init(300);
  AuthAddDirServer(server.DirAddress().c_str());
  // The first handler step holds the worker past its wait; while it is held,
  // the caller must not return (or touch the connections).
  std::atomic<bool> held{false}, returnedWhileHeld{false};
  std::promise<void> returned;
  const std::shared_future<void> hasReturned = returned.get_future().share();
  TheClient().onWorkerStep = [&] {
    if (held.exchange(true)) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!TheClient().StopRequested() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    // Stay inside a while longer: a caller that gave up on the worker would
    // return now.
    returnedWhileHeld = hasReturned.wait_for(std::chrono::milliseconds(500)) == std::future_status::ready;
  };
  EXPECT_EQ(Login(u"hugo", u"pw", u"", 1), -16);
  returned.set_value();
  EXPECT_TRUE(held);
  EXPECT_FALSE(returnedWhileHeld);
  // The stopped worker left the client usable.
  TheClient().onWorkerStep = nullptr;
  TheClient().workerWaitTimeout = 20000;
  EXPECT_EQ(Login(u"hugo", u"pw", u"", 1), 0);
}

struct MalformedCase {
  const char* control;
  int result;
  int detail;
};

class AuthMalformedLogin : public AuthTestbed, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(AuthMalformedLogin, GivesItsCodeAndDetail) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  server.Control(GetParam().control);
  Init(5000);
  AuthAddDirServer(server.DirAddress().c_str());
  EXPECT_EQ(Login(u"ida", u"pw", u"", 1), GetParam().result);
  EXPECT_EQ(Detail(), GetParam().detail);
  EXPECT_EQ(TheClient().UserId(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, AuthMalformedLogin,
    ::testing::Values(MalformedCase{"malformed=dir-status\n", -18, -1},
                      MalformedCase{"malformed=dir-noaddr\n", -18, int(0x0BAD0B51)},
                      MalformedCase{"malformed=dir-empty\n", -18, int(0x0BAD0B52)},
                      MalformedCase{"malformed=keyblock-status\n", -19, -3},
                      MalformedCase{"malformed=keyblock-unsigned\n", -5, int(0x0BAD0B53)},
                      MalformedCase{"malformed=login-status\n", -10, -1506},
                      MalformedCase{"malformed=login-echo\n", -12, int(0x0BAD0B5B)},
                      MalformedCase{"malformed=login-entrytype\n", -12, int(0x0BAD0B57)},
                      MalformedCase{"malformed=login-entrylength\n", -12, int(0x0BAD0B54)},
                      MalformedCase{"malformed=login-secret\n", -12, int(0x0BAD0B58)},
                      MalformedCase{"malformed=dir-short\n", -18, 12},
                      MalformedCase{"malformed=login-short\n", -12, 10},
                      MalformedCase{"malformed=keyblock-bigkey\n", -17, 4104},
                      MalformedCase{"malformed=login-bigkey\n", -17, 4104},
                      MalformedCase{"target=auth\nmode=oversized\n", -12, 0x7F7FFFFF}));

TEST_F(AuthTestbed, LoginStatusTextsAreJoined) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  server.Control("malformed=login-status\n");
  Init();
  AuthAddDirServer(server.DirAddress().c_str());
  EXPECT_EQ(Login(u"jo", u"pw"), -10);
  EXPECT_EQ(ErrorText(), "A. BC");
  // The text belongs to one call: the next one starts afresh.
  server.Control("");
  EXPECT_EQ(Login(u"jo", u"pw", u"", 1), 0);
  EXPECT_EQ(ErrorText(), "");
}

class AuthMalformedPeer : public AuthTestbed, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(AuthMalformedPeer, GivesItsCodeAndDetail) {
  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  Init(5000);
  AuthAddDirServer(server.DirAddress().c_str());
  ASSERT_EQ(Login(u"kim", u"pw", u"", 1), 0);
  auto record = profileRecord(1u << 4);
  putText(record, fieldOffset(4), u"v");
  ASSERT_EQ(AuthCreateProfile(record.data()), 0);
  server.Control(GetParam().control);
  auto read = profileRecord(1u << 4);
  int mask = 0;
  EXPECT_EQ(AuthReadProfile(read.data(), &mask), GetParam().result);
  EXPECT_EQ(Detail(), GetParam().detail);
  EXPECT_EQ(getText(read, fieldOffset(4), 256), u"");
  // A failed profile call leaves the client ready for the next one.
  server.Control("");
  EXPECT_EQ(AuthReadProfile(read.data(), &mask), 0);
  EXPECT_EQ(getText(read, fieldOffset(4), 256), u"v");
}

INSTANTIATE_TEST_SUITE_P(Replies, AuthMalformedPeer,
                         ::testing::Values(MalformedCase{"malformed=peer-challenge\n", -21, int(0x0BAD0B5D)},
                                           MalformedCase{"malformed=peer-badcert\n", -21, int(0x0BAD0B5E)},
                                           MalformedCase{"malformed=peer-bigkey\n", -17, 4104},
                                           MalformedCase{"malformed=peer-short\n", -21, 8},
                                           MalformedCase{"malformed=peer-positive\n", -21, 5},
                                           MalformedCase{"malformed=peer-shortkey\n", -21, int(0x0BAD0B5D)},
                                           MalformedCase{"malformed=profile-status\n", -15, -77}));

TEST_F(AuthTestbed, EntryPointsNeedALoggedInMember) {
  Init();
  int size = 0;
  uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(AuthGetCertificate(nullptr, &size), -12);
  EXPECT_EQ(AuthPrivateDecrypt(data, 16, nullptr, &size), -12);
  auto record = profileRecord(1u << 3);
  putText(record, fieldOffset(3), u"left over");
  int mask = 7;
  EXPECT_EQ(AuthCreateProfile(record.data()), -12);
  EXPECT_EQ(AuthReadProfile(record.data(), &mask), -12);
  EXPECT_EQ(getText(record, fieldOffset(3), 256), u"");
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(AuthQueryProfile(1, &mask), -12);
}

TEST_F(AuthTestbed, EmptyDirectoryListGivesMinus14) {
  Init();
  EXPECT_EQ(Login(u"lu", u"pw"), -14);
}

}  // namespace
