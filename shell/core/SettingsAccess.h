#pragma once
// The shell's access to its registry settings. Every operation takes a root
// flag (0: HKEY_LOCAL_MACHINE, any other value: HKEY_CURRENT_USER), a value
// path and an optional base key (empty: Software\ZEV\ZEVshell). A value path
// is split at its last backslash: the text before it is a sub-key of the
// base key, the text after it the value name ("LogErrors" is a value of the
// base key, "Players\Bob\Sesame" the value Sesame of Players\Bob).
//
// Reads never fail: a missing key or value, or one of another type, gives the
// default. Writes report false and leave the registry as it was.
// All operations are thread-safe (plat's registry is).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/registry.h"

namespace shell {

inline constexpr std::string_view kShellSettingsKey = "Software\\ZEV\\ZEVshell";
inline constexpr int kMachineRoot = 0;
inline constexpr int kUserRoot = 1;

plat::HKEY SettingsRoot(int rootFlag);

// An open key, closed on destruction. Empty when opening failed.
class SettingsKey {
 public:
  SettingsKey() = default;
  explicit SettingsKey(plat::HKEY key) : key_(key) {}
  SettingsKey(SettingsKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  SettingsKey& operator=(SettingsKey&& other) noexcept;
  SettingsKey(const SettingsKey&) = delete;
  SettingsKey& operator=(const SettingsKey&) = delete;
  ~SettingsKey();

  plat::HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  plat::HKEY key_ = nullptr;
};

// The sub-key and value name of a value path.
struct ValuePath {
  std::string subKey;
  std::string valueName;
};
ValuePath SplitValuePath(std::string_view path);

// Creates (or opens) the base key, then the value path's sub-key, for writing.
SettingsKey SettingsOpenForWrite(int rootFlag, std::string_view valuePath, std::string_view baseKey = {});
// Opens the value path's key for reading; empty when it does not exist.
SettingsKey SettingsOpenForRead(int rootFlag, std::string_view valuePath, std::string_view baseKey = {});

// Creates the value path's key (a path ending in "\" names a key itself).
bool SettingsCreateKey(int rootFlag, std::string_view valuePath, std::string_view baseKey = {});

bool SettingsWriteString(int rootFlag, std::string_view valuePath, std::string_view text,
                         std::string_view baseKey = {});
bool SettingsWriteDword(int rootFlag, std::string_view valuePath, uint32_t value, std::string_view baseKey = {});
bool SettingsWriteBinary(int rootFlag, std::string_view valuePath, const std::vector<uint8_t>& bytes,
                         std::string_view baseKey = {});

// The stored 4 bytes whatever the type (a shorter value zero-extended).
uint32_t SettingsReadDword(int rootFlag, std::string_view valuePath, uint32_t defaultValue,
                           std::string_view baseKey = {});
// The text of a REG_SZ value (up to its first zero).
std::string SettingsReadString(int rootFlag, std::string_view valuePath, std::string_view defaultValue,
                               std::string_view baseKey = {});
// The bytes of a REG_BINARY value; empty otherwise.
std::vector<uint8_t> SettingsReadBinary(int rootFlag, std::string_view valuePath, std::string_view baseKey = {});

// When the path's last component is a sub-key, deletes it with everything
// below it; otherwise deletes the value of that name. True when something was
// deleted.
bool SettingsDeleteKey(int rootFlag, std::string_view valuePath, std::string_view baseKey = {});

// Appends the names of the sub-keys of keyPath (a key path below the base
// key; empty: the base key itself) to names; returns how many were appended,
// 0 when the key cannot be opened.
size_t SettingsListKeys(int rootFlag, std::string_view keyPath, std::vector<std::string>& names,
                        std::string_view baseKey = {});

}  // namespace shell
