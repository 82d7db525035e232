/*
 * Reads, writes, lists and deletes settings in the registry, under the machine or the user root. A
 * value path is cut at its last backslash: the front part is a subkey below the base key, the rest
 * is the value's name. Writes go through SettingsOpenForWrite, which creates missing keys, while
 * reads, listing and deletion open existing keys only. Each opened handle is held by a
 * SettingsKey, which closes it when it goes out of scope, and failures come back as false, an
 * empty result or the caller's default.
 */
#include "core/SettingsAccess.h"

#include <string>

namespace shell {
namespace {

constexpr size_t kMaxKeyNameLength = 1024;

std::string BaseOrDefault(std::string_view baseKey) {
  return std::string(baseKey.empty() ? kShellSettingsKey : baseKey);
}

// The full key path without the value's name: "A\\B\\C" gives the base key followed by "\\A\\B",
// and a bare "C" gives the base key alone.
std::string KeyPathOf(std::string_view valuePath, std::string_view baseKey) {
  const std::string subKey = SplitValuePath(valuePath).subKey;
  std::string path = BaseOrDefault(baseKey);
  if (!subKey.empty()) path += "\\" + subKey;
  return path;
}

// An empty SettingsKey stands for every failure, so callers test the key and do not learn the
// reason.
SettingsKey OpenExisting(int rootFlag, const std::string& keyPath, plat::REGSAM access) {
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(SettingsRoot(rootFlag), keyPath.c_str(), access, &key) != plat::ERROR_SUCCESS) return {};
  return SettingsKey(key);
}

// Creates the key path when it is missing, so a write can leave a new key behind even if setting
// the value then fails.
bool SetValue(int rootFlag, std::string_view valuePath, std::string_view baseKey, plat::DWORD type,
              const void* data, size_t size) {
  SettingsKey key = SettingsOpenForWrite(rootFlag, valuePath, baseKey);
  if (!key) return false;
  const std::string name = SplitValuePath(valuePath).valueName;
  return plat::regSetValue(key.get(), name.c_str(), type, static_cast<const plat::BYTE*>(data),
                           static_cast<plat::DWORD>(size)) == plat::ERROR_SUCCESS;
}

// The value's type and bytes; false when it cannot be read.
bool QueryValue(int rootFlag, std::string_view valuePath, std::string_view baseKey, plat::DWORD& type,
                std::vector<uint8_t>& bytes) {
  SettingsKey key = SettingsOpenForRead(rootFlag, valuePath, baseKey);
  if (!key) return false;
  const std::string name = SplitValuePath(valuePath).valueName;
  plat::DWORD size = 0;
  // The first query passes no buffer and only asks for the size; the second fetches the bytes.
  if (plat::regQueryValue(key.get(), name.c_str(), &type, nullptr, &size) != plat::ERROR_SUCCESS) return false;
  bytes.resize(size + 1);  // room for the terminator plat adds to an unterminated text
  plat::DWORD capacity = static_cast<plat::DWORD>(bytes.size());
  if (plat::regQueryValue(key.get(), name.c_str(), &type, bytes.data(), &capacity) != plat::ERROR_SUCCESS) {
    return false;
  }
  // Drops the spare byte again, down to the size the second query reported.
  bytes.resize(capacity);
  return true;
}

}  // namespace

SettingsKey& SettingsKey::operator=(SettingsKey&& other) noexcept {
  // Without this test, a self-assignment would close the handle and then lose it.
  if (this != &other) {
    if (key_) plat::regCloseKey(key_);
    key_ = other.key_;
    other.key_ = nullptr;
  }
  return *this;
}

SettingsKey::~SettingsKey() {
  if (key_) plat::regCloseKey(key_);
}

// Only 0 selects the machine root; any other flag means the current user.
plat::HKEY SettingsRoot(int rootFlag) { return rootFlag == 0 ? plat::HKEY_LOCAL_MACHINE : plat::HKEY_CURRENT_USER; }

ValuePath SplitValuePath(std::string_view path) {
  const size_t slash = path.rfind('\\');
  // A path without a backslash is all value name: "C" gives an empty subkey and "C", while
  // "A\\B\\" gives "A\\B" and an empty name.
  if (slash == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

SettingsKey SettingsOpenForWrite(int rootFlag, std::string_view valuePath, std::string_view baseKey) {
  plat::HKEY base = nullptr;
  const std::string basePath = BaseOrDefault(baseKey);
  if (plat::regCreateKey(SettingsRoot(rootFlag), basePath.c_str(), plat::KEY_ALL_ACCESS, &base, nullptr) !=
      plat::ERROR_SUCCESS) {
    return {};
  }
  // Owns the base handle from here on, so it is closed on the failure path and after the subkey
  // has been opened, yet stays open for the create call that uses it.
  SettingsKey baseHolder(base);
  const std::string subKey = SplitValuePath(valuePath).subKey;
  if (subKey.empty()) return baseHolder;
  plat::HKEY key = nullptr;
  if (plat::regCreateKey(base, subKey.c_str(), plat::KEY_ALL_ACCESS, &key, nullptr) != plat::ERROR_SUCCESS) return {};
  return SettingsKey(key);
}

// Reading asks for read access only, so the machine-wide limits stay
// readable on an account that may not change them.
SettingsKey SettingsOpenForRead(int rootFlag, std::string_view valuePath, std::string_view baseKey) {
  return OpenExisting(rootFlag, KeyPathOf(valuePath, baseKey), plat::KEY_READ);
}

// The last component of valuePath is not created, as it counts as a value name: "A\\B" creates
// only "A", and "A\\B\\" creates both.
bool SettingsCreateKey(int rootFlag, std::string_view valuePath, std::string_view baseKey) {
  return static_cast<bool>(SettingsOpenForWrite(rootFlag, valuePath, baseKey));
}

bool SettingsWriteString(int rootFlag, std::string_view valuePath, std::string_view text, std::string_view baseKey) {
  const std::string terminated(text);
  // The stored size includes the terminating zero: "ab" is written as 3 bytes.
  return SetValue(rootFlag, valuePath, baseKey, plat::REG_SZ, terminated.c_str(), terminated.size() + 1);
}

bool SettingsWriteDword(int rootFlag, std::string_view valuePath, uint32_t value, std::string_view baseKey) {
  // The bytes are laid out low byte first whatever the host's order: 0x12345678 becomes 78 56 34
  // 12.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return SetValue(rootFlag, valuePath, baseKey, plat::REG_DWORD, bytes, sizeof bytes);
}

bool SettingsWriteBinary(int rootFlag, std::string_view valuePath, const std::vector<uint8_t>& bytes,
                         std::string_view baseKey) {
  return SetValue(rootFlag, valuePath, baseKey, plat::REG_BINARY, bytes.data(), bytes.size());
}

uint32_t SettingsReadDword(int rootFlag, std::string_view valuePath, uint32_t defaultValue,
                           std::string_view baseKey) {
  SettingsKey key = SettingsOpenForRead(rootFlag, valuePath, baseKey);
  if (!key) return defaultValue;
  const std::string name = SplitValuePath(valuePath).valueName;
  plat::DWORD value = 0;
  // A failed query gives the default too, so the caller cannot tell it from a stored value equal
  // to the default.
  return plat::regQueryDword(key.get(), name.c_str(), &value) == plat::ERROR_SUCCESS ? value : defaultValue;
}

std::string SettingsReadString(int rootFlag, std::string_view valuePath, std::string_view defaultValue,
                               std::string_view baseKey) {
  plat::DWORD type = 0;
  std::vector<uint8_t> bytes;
  // A value of another type counts as absent and gives the default.
  if (!QueryValue(rootFlag, valuePath, baseKey, type, bytes) || type != plat::REG_SZ) return std::string(defaultValue);
  std::string text(bytes.begin(), bytes.end());
  // Cuts at the first zero, which removes the stored terminator and whatever follows it; a text
  // without a zero is kept whole.
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

std::vector<uint8_t> SettingsReadBinary(int rootFlag, std::string_view valuePath, std::string_view baseKey) {
  plat::DWORD type = 0;
  std::vector<uint8_t> bytes;
  if (!QueryValue(rootFlag, valuePath, baseKey, type, bytes) || type != plat::REG_BINARY) return {};
  return bytes;
}

bool SettingsDeleteKey(int rootFlag, std::string_view valuePath, std::string_view baseKey) {
  SettingsKey key = OpenExisting(rootFlag, KeyPathOf(valuePath, baseKey), plat::KEY_ALL_ACCESS);
  if (!key) return false;
  const std::string name = SplitValuePath(valuePath).valueName;
  plat::HKEY child = nullptr;
  // The last component is tried as a subkey first, so a key hides a value of the same name. An
  // empty name skips this test and goes on to the value deletion, so the tree delete is not called
  // with an empty name.
  if (!name.empty() && plat::regOpenKey(key.get(), name.c_str(), plat::KEY_READ, &child) == plat::ERROR_SUCCESS) {
    // The probe handle has served its purpose and is closed before the tree is deleted.
    plat::regCloseKey(child);
    return plat::regDeleteTree(key.get(), name.c_str()) == plat::ERROR_SUCCESS;
  }
  return plat::regDeleteValue(key.get(), name.c_str()) == plat::ERROR_SUCCESS;
}

// Names are appended to what the vector already holds, and the result counts only those added by
// this call; a key that cannot be opened gives 0.
size_t SettingsListKeys(int rootFlag, std::string_view keyPath, std::vector<std::string>& names,
                        std::string_view baseKey) {
  std::string path = BaseOrDefault(baseKey);
  if (!keyPath.empty()) path += "\\" + std::string(keyPath);
  SettingsKey key = OpenExisting(rootFlag, path, plat::KEY_READ);
  if (!key) return 0;
  size_t count = 0;
  for (plat::DWORD index = 0;; ++index) {
    char name[kMaxKeyNameLength + 1];
    // Set again in each pass, because the call replaces the capacity with the length of the name
    // it found.
    plat::DWORD size = sizeof name;
    const plat::LONG result = plat::regEnumKey(key.get(), index, name, &size);
    // Skips just this name; the loop still moves on to the next index.
    if (result == plat::ERROR_MORE_DATA) continue;  // longer than any name the shell writes
    if (result != plat::ERROR_SUCCESS) break;
    names.emplace_back(name, size);
    ++count;
  }
  return count;
}

}  // namespace shell

