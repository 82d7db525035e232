// Binds the twelve entry points of ZEVauth.so by ordinal, as the shell does,
// and logs in through them against the testbed with the module's own VKEY.
#include <gtest/gtest.h>

#include "AuthEntryPoints.h"
#include "AuthRecords.h"
#include "TestbedProcess.h"
#include "plat/module.h"

using namespace authnettest;

namespace {

TEST(AuthModuleLoader, BindsAllTwelveByOrdinalOnly) {
  plat::HMODULE module = plat::loadModule(ZEV_AUTH_MODULE);
  ASSERT_NE(module, nullptr);
  // Thirteen slots let the index equal the ordinal; slot 0 stays null and is never called.
  plat::FARPROC entries[13] = {};
  for (uint32_t ordinal = 1; ordinal <= 12; ++ordinal) {
    entries[ordinal] = plat::getProcAddressByOrdinal(module, ordinal);
    EXPECT_NE(entries[ordinal], nullptr) << ordinal;
  }
  EXPECT_EQ(plat::getProcAddressByOrdinal(module, 13), nullptr);
  EXPECT_EQ(plat::getProcAddress(module, "AuthInit"), nullptr);  // no names

  auto init = reinterpret_cast<zevauth::AuthInitFn>(entries[1]);
  auto addDir = reinterpret_cast<zevauth::AuthAddDirServerFn>(entries[2]);
  auto login = reinterpret_cast<zevauth::AuthLoginFn>(entries[3]);
  auto encrypt = reinterpret_cast<zevauth::AuthCryptFn>(entries[4]);
  auto getCertificate = reinterpret_cast<zevauth::AuthGetCertificateFn>(entries[7]);
  auto query = reinterpret_cast<zevauth::AuthQueryProfileFn>(entries[11]);
  auto lastError = reinterpret_cast<zevauth::AuthGetLastErrorFn>(entries[12]);

  // Starts from a well-formed record and lowers its leading size from 272 to 271, so the -1 comes
  // from that one field.
  std::vector<uint8_t> bad = initRecord("", 0, 0, 0);
  put32(bad, 0, 271);
  EXPECT_EQ(init(bad.data()), -1);
  uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  int size = 0;
  // A null output buffer asks only for the size: 8 input bytes need 16. The call works although
  // the init above was refused.
  EXPECT_EQ(encrypt(key, 8, key, 8, nullptr, &size), 0);
  EXPECT_EQ(size, 16);
  // Before a login even the size query fails with -12; the same call returns 0 once the login
  // below has succeeded.
  EXPECT_EQ(getCertificate(nullptr, &size), -12);

  TestbedProcess server;
  ASSERT_TRUE(server.Running());
  std::vector<uint8_t> record = initRecord("ZEVauth.DLL", 0, 0, 20000);
  ASSERT_EQ(init(record.data()), 0);
  EXPECT_EQ(addDir(server.DirAddress().c_str()), 0);
  auto request = loginRequest(u"mia", u"pw", u"", 1);
  // The login fills a 16-byte result; the four bytes at offset 4 hold the user id, which is
  // nonzero after success.
  std::vector<uint8_t> result(16, 0);
  EXPECT_EQ(login(request.data(), result.data()), 0);
  EXPECT_NE(get32(result, 4), 0u);
  EXPECT_EQ(getCertificate(nullptr, &size), 0);
  // The size from the null call sizes the buffer for the second call, and goes back in to tell the
  // entry point how much room it has.
  std::vector<uint8_t> certificate(static_cast<size_t>(size));
  EXPECT_EQ(getCertificate(certificate.data(), &size), 0);
  int held = -1;
  EXPECT_EQ(query(1, &held), -15);  // no profile yet, as the shell reads it
  int detail = 0;
  EXPECT_EQ(lastError(&detail, nullptr), 0);
  EXPECT_EQ(detail, -1510);  // the testbed's status for a missing profile
  EXPECT_TRUE(plat::freeModule(module));
}

}  // namespace
