// Argument and record checks of the entry points, and the code tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "AuthClient.h"
#include "AuthEntryPoints.h"
#include "AuthRecords.h"
#include "ServerAddress.h"

using namespace authnettest;
using namespace zevauth;

namespace {

// The entry points work on one shared client, so it is reset on both sides of each test to keep
// settings from leaking into the next.
class AuthEntryPoints : public ::testing::Test {
 protected:
  void SetUp() override { ResetClientForTests(); }
  void TearDown() override { ResetClientForTests(); }
};

TEST_F(AuthEntryPoints, InitChecksTheRecordAndTakesDefaults) {
  EXPECT_EQ(AuthInit(nullptr), -1);
  // The record begins with its own size, and the values just below and just above 272 are both
  // refused.
  for (uint32_t size : {271u, 273u}) {
    auto record = initRecord("", 1, 1, 1);
    put32(record, 0, size);
    EXPECT_EQ(AuthInit(record.data()), -1);
    // The refused record asked for a timeout of 1, so the unchanged default shows that nothing was
    // taken from it.
    EXPECT_EQ(TheClient().workerWaitTimeout, 25000u);
  }
  // A zero timeout means "use the default", separately for each of the three fields.
  auto record = initRecord("Some.dll", 0, 0, 0);
  EXPECT_EQ(AuthInit(record.data()), 0);
  EXPECT_EQ(TheClient().firstTryTimeout, 5000u);
  EXPECT_EQ(TheClient().retryTimeout, 10000u);
  EXPECT_EQ(TheClient().workerWaitTimeout, 25000u);
  EXPECT_EQ(TheClient().moduleName, "Some.dll");
  record = initRecord("", 0, 0, 40000);
  // A second init without a reset is accepted and replaces the earlier values.
  EXPECT_EQ(AuthInit(record.data()), 0);
  EXPECT_EQ(TheClient().workerWaitTimeout, 40000u);
}

TEST_F(AuthEntryPoints, LoginAndLastErrorCheckTheirArguments) {
  std::vector<uint8_t> result(16);
  auto request = loginRequest(u"a", u"b");
  EXPECT_EQ(AuthLogin(nullptr, result.data()), -1);
  EXPECT_EQ(AuthLogin(request.data(), nullptr), -1);
  // The request also starts with its size, so a wrong value there is refused before any login is
  // tried.
  put32(request, 0, 647);
  EXPECT_EQ(AuthLogin(request.data(), result.data()), -1);
  EXPECT_EQ(AuthGetLastError(nullptr, nullptr), -1);
  auto record = profileRecord(1);
  put32(record, 0, 0);
  EXPECT_EQ(AuthCreateProfile(record.data()), -1);
  EXPECT_EQ(AuthReadProfile(nullptr, nullptr), -1);
  EXPECT_EQ(AuthQueryProfile(1, nullptr), -1);
  EXPECT_EQ(AuthPrivateDecrypt(nullptr, 4, nullptr, nullptr), -1);
}

struct CryptCase {
  int keyLength;
  int dataLength;
  int capacityDelta;  // capacity given relative to the result's size
  int result;
  int size;
};

class AuthEncryptCases : public AuthEntryPoints, public ::testing::WithParamInterface<CryptCase> {};

// Calling with no output buffer returns 0 and stores the size needed. With a buffer, size is the
// capacity going in and the needed size coming out, and a capacity that is too small returns 1.
TEST_P(AuthEncryptCases, FollowTheSizeConventions) {
  const CryptCase& c = GetParam();
  std::vector<uint8_t> key(size_t(c.keyLength), 0x21), data(size_t(c.dataLength), 0x42), out(64, 0xEE);
  int size = int(out.size());
  const int query = AuthEncrypt(key.data(), c.keyLength, data.data(), c.dataLength, nullptr, &size);
  // A key of unusable length is already refused in the size query, so there is no size to go on
  // with.
  if (c.result == -13) {
    EXPECT_EQ(query, -13);
    return;
  }
  EXPECT_EQ(query, 0);
  EXPECT_EQ(size, c.size);
  // With a delta of -1, the 16-byte result is offered 15 bytes.
  size += c.capacityDelta;
  EXPECT_EQ(AuthEncrypt(key.data(), c.keyLength, data.data(), c.dataLength, out.data(), &size), c.result);
  EXPECT_EQ(size, c.size);
  if (c.result == 1) {
    // The filler byte is still there: a call that reports too little room leaves the start of the
    // buffer alone.
    EXPECT_EQ(out[0], 0xEE);
    return;
  }
  std::vector<uint8_t> back(64);
  int backSize = int(back.size());
  ASSERT_EQ(AuthDecrypt(key.data(), c.keyLength, out.data(), size, back.data(), &backSize), 0);
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + backSize), data);
}

// Keys of 5, 8 and 56 bytes work; 4 bytes and 65536 bytes do not. The sizes agree with data plus 5
// bytes, rounded up to a multiple of 8: 3 gives 8, 8 gives 13 and so 16, 20 gives 25 and so 32.
INSTANTIATE_TEST_SUITE_P(Sizes, AuthEncryptCases,
                         ::testing::Values(CryptCase{8, 8, 0, 0, 16}, CryptCase{5, 3, 0, 0, 8},
                                           CryptCase{4, 8, 0, -13, 0}, CryptCase{8, 8, -1, 1, 16},
                                           CryptCase{56, 20, 0, 0, 32}, CryptCase{0x10000, 8, 0, -13, 0}));

TEST_F(AuthEntryPoints, CryptRejectsMissingArguments) {
  uint8_t key[8] = {}, data[8] = {};
  int size = 0;
  EXPECT_EQ(AuthEncrypt(nullptr, 8, data, 8, nullptr, &size), -1);
  // A key length of 0 counts as a missing argument (-1), unlike the length of 4 above, which is a
  // bad key (-13).
  EXPECT_EQ(AuthEncrypt(key, 0, data, 8, nullptr, &size), -1);
  EXPECT_EQ(AuthDecrypt(key, 8, data, 0, nullptr, &size), -1);
  EXPECT_EQ(AuthDecrypt(key, 8, data, 8, nullptr, nullptr), -1);
  EXPECT_EQ(AuthDecrypt(key, 8, data, 8, nullptr, &size), -13);  // not the block format
}

TEST(AuthResultCodes, MapInternalCodes) {
  // The results are not simply the negated codes: 1 gives -2 and 13 gives -15, so the table has to
  // be kept as it is. Codes outside it, such as 21 and -5, fall back to -12, the same result as
  // code 12.
  const std::pair<int, int> table[] = {{0, 0},   {1, -2},   {2, -16},  {3, -3},   {4, -4},  {5, -5},   {6, -6},
                                       {7, -7},  {8, -8},   {9, -9},   {10, -10}, {11, -11}, {12, -12}, {13, -15},
                                       {14, -14}, {15, -17}, {16, -18}, {17, -19}, {18, -20}, {19, -21}, {20, -22},
                                       {21, -12}, {-5, -12}};
  for (const auto& [code, result] : table) EXPECT_EQ(ResultForCode(code), result) << code;
}

TEST(AuthResultCodes, MapServerStatuses) {
  // Several statuses share one code, for instance -1501, -1503 and -1504. Unknown ones, including
  // the positive 3, yield the second argument, which the last check shows by passing 13.
  const std::pair<int, int> table[] = {{-1501, 5}, {-1503, 5}, {-1504, 5}, {-1505, 6}, {-5, 6},  {-1502, 7},
                                       {-1509, 8}, {-1507, 9}, {-1506, 10}, {-1508, 11}, {-8, 19}, {-1500, 20},
                                       {0, 0},     {-99, 12},  {3, 12}};
  for (const auto& [status, code] : table) EXPECT_EQ(CodeForStatus(status, 12), code) << status;
  EXPECT_EQ(CodeForStatus(-99, 13), 13);
}

TEST(AuthServerAddress, ParsesHostAndPort) {
  // The split is at the last colon, so "a:b:8080" keeps "a:b" as its host. Without a colon the
  // port is 80, but a colon with nothing after it gives port 0.
  const struct {
    const char* text;
    const char* host;
    int port;
  } table[] = {{"host:7000", "host", 7000}, {"host", "host", 80}, {"a:b:8080", "a:b", 8080}, {"host:", "host", 0}};
  for (const auto& row : table) {
    const ServerAddress a = ServerAddress::Parse(row.text);
    EXPECT_EQ(a.host, row.host) << row.text;
    EXPECT_EQ(a.port, row.port) << row.text;
  }
}

}  // namespace

namespace {

// Builds an 18-byte header with the status at bytes 9 and 10, low byte first, and the entry count
// at byte 16. Each entry follows with a length byte before it.
std::vector<uint8_t> directoryReply(int16_t status, const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> r = {0, 0, 0, 0, 0, 0, 0, 3, 0, uint8_t(status), uint8_t(uint16_t(status) >> 8), 0, 0, 0, 0, 0,
                            uint8_t(entries.size()), 0};
  for (const auto& e : entries) {
    r.push_back(uint8_t(e.size()));
    r.insert(r.end(), e.begin(), e.end());
  }
  // The total size goes into the first four bytes last, once the entries have been added.
  put32(r, 0, uint32_t(r.size()));
  return r;
}

TEST(AuthDirectoryReply, FillsAddressesAndSkipsOtherEntries) {
  AuthClient client;
  client.DirectoryQuery(2);  // no directory servers: only remembers the list wanted
  // A usable entry has six bytes: the port with its high byte first, then the IPv4 address. 0x1F90
  // is 8080 and 0x0050 is 80. The four-byte entry is skipped without ending the list.
  const auto reply = directoryReply(0, {{0x1F, 0x90, 10, 0, 0, 1}, {1, 2, 3, 4}, {0x00, 0x50, 10, 0, 0, 2},
                                        {0x1F, 0x91, 192, 168, 1, 3}});
  EXPECT_EQ(client.DeliverReply(AuthClient::kDirBase, false, reply.data(), reply.size()), 0);
  ASSERT_EQ(client.AuthServers().size(), 3u);
  std::vector<std::string> seen;
  for (const auto& a : client.AuthServers()) seen.push_back(a.host + ":" + std::to_string(a.port));
  // Sorted so that the test does not depend on the order in which the client keeps its servers.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"10.0.0.1:8080", "10.0.0.2:80", "192.168.1.3:8081"}));
}

TEST(AuthDirectoryReply, TruncatedEntryKeepsWhatWasReadBeforeIt) {
  AuthClient client;
  client.DirectoryQuery(1);
  auto reply = directoryReply(0, {{0x1F, 0x90, 10, 0, 0, 1}, {0x1F, 0x90, 10, 0, 0, 2}});
  // Each entry takes 7 bytes with its length byte, so the second one still announces 6 but has 3
  // left.
  reply.erase(reply.end() - 3, reply.end());
  // The size field is corrected to the shorter buffer, so the damage shows in the entry alone and
  // not in the header check.
  put32(reply, 0, uint32_t(reply.size()));
  EXPECT_EQ(client.DeliverReply(AuthClient::kDirBase, false, reply.data(), reply.size()), 0);
  // The list asked for with 1 is the profile servers, while 2 in the test above filled the auth
  // servers.
  ASSERT_EQ(client.ProfileServers().size(), 1u);
  EXPECT_EQ(client.ProfileServers()[0].host, "10.0.0.1");
}

}  // namespace
