/*
 * Points ZEV_HOME at a scratch folder for the length of one test and closes the handles the test
 * opened. Handles from createUserKey are noted automatically; others are handed over with
 * remember.
 */
#pragma once
// Each registry test gets a settings folder of its own.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../paths/scratch_folder.h"
#include "plat/registry.h"

class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() : zevHome_("ZEV_HOME", home_.path()) {}

  std::string userFile() const { return home_ / "registry/user.reg"; }
  std::string machineFile() const { return home_ / "registry/machine.reg"; }

  // Creates (or opens) a key under HKEY_CURRENT_USER with full access; closed by the fixture.
  plat::HKEY createUserKey(const char* path) {
    plat::HKEY key = nullptr;
    EXPECT_EQ(plat::regCreateKey(plat::HKEY_CURRENT_USER, path, plat::KEY_ALL_ACCESS, &key, nullptr),
              plat::ERROR_SUCCESS)
        << path;
    opened_.push_back(key);
    return key;
  }
  void remember(plat::HKEY key) { opened_.push_back(key); }
  ~RegistryTest() override {
    for (plat::HKEY key : opened_) plat::regCloseKey(key);
  }

  static void setString(plat::HKEY key, const char* name, const char* text) {
    // The terminator is stored too, so "old" takes 4 bytes.
    ASSERT_EQ(plat::regSetValue(key, name, plat::REG_SZ, reinterpret_cast<const plat::BYTE*>(text),
                                static_cast<plat::DWORD>(std::strlen(text) + 1)),
              plat::ERROR_SUCCESS);
  }
  static void setDword(plat::HKEY key, const char* name, plat::DWORD value) {
    // The bytes go in as they lie in memory: 7 is stored as 07 00 00 00 on a little-endian
    // machine.
    ASSERT_EQ(plat::regSetValue(key, name, plat::REG_DWORD, reinterpret_cast<const plat::BYTE*>(&value), 4),
              plat::ERROR_SUCCESS);
  }

  // Must stay declared before zevHome_, whose initializer reads its path; members are built in
  // declaration order.
  testing_support::ScratchFolder home_;
  testing_support::EnvironmentOverride zevHome_;
  std::vector<plat::HKEY> opened_;
};
