#pragma once
// Sets one of the shell's machine-wide limits (AdCacheSize, AdCacheDays) in
// the test's own registry.

#include <gtest/gtest.h>

#include "plat/registry.h"

namespace shell_ads_test {

inline void PutShellLimit(const char* name, plat::DWORD value) {
  plat::HKEY key = nullptr;
  ASSERT_EQ(plat::regCreateKey(plat::HKEY_LOCAL_MACHINE, "Software\\ZEV\\ZEVshell", plat::KEY_ALL_ACCESS, &key, nullptr),
            plat::ERROR_SUCCESS);
  ASSERT_EQ(plat::regSetValue(key, name, plat::REG_DWORD, reinterpret_cast<const plat::BYTE*>(&value), 4),
            plat::ERROR_SUCCESS);
  plat::regCloseKey(key);
}

}  // namespace shell_ads_test
