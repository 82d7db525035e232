#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "files/case_lookup.h"
#include "plat/fileio.h"
#include "plat/path.h"
#include "plat/profile.h"
#include "plat/trace.h"
#include "settings/profile_cache.h"

namespace plat {
namespace {

// Serialises read-modify-write cycles of this process.
std::mutex& writeLock() {
  static std::mutex lock;
  return lock;
}

// The absolute native path of a profile file; bare names and relative paths
// resolve against the current folder.
std::string profilePath(const char* fileName) {
  if (!fileName || !*fileName) return {};
  std::string native = toNativePath(fileName);
  if (!native.empty() && native.front() != '/') native = joinPath(currentFolder(), native);
  return native;
}

bool isAbsoluteName(const char* fileName) {
  const char first = fileName[0];
  const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  return first == '/' || first == '\\' || (letter && fileName[1] == ':');
}

// Absolute names already translated, so that a read costs one stat of the
// file rather than a walk over every folder of its path as well.
std::mutex& translationLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<std::string, std::string>& translations() {
  static std::unordered_map<std::string, std::string> remembered;
  return remembered;
}

void rememberTranslation(const char* fileName, const std::string& path) {
  if (!isAbsoluteName(fileName)) return;
  std::lock_guard guard(translationLock());
  if (translations().size() >= 64) translations().clear();
  translations()[fileName] = path;
}

// The parsed file a name stands for (null without a name).
std::shared_ptr<const ProfileDocument> loadProfile(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  if (isAbsoluteName(fileName)) {
    std::string remembered;
    {
      std::lock_guard guard(translationLock());
      const auto found = translations().find(fileName);
      if (found != translations().end()) remembered = found->second;
    }
    bool exists = false;
    if (!remembered.empty()) {
      auto document = ProfileCache::instance().load(remembered, &exists);
      if (exists) return document;
    }
  }
  const std::string path = profilePath(fileName);
  if (path.empty()) return nullptr;
  bool exists = false;
  auto document = ProfileCache::instance().load(path, &exists);
  if (exists) rememberTranslation(fileName, path);
  return document;
}

std::string_view defaultText(const char* value) {
  std::string_view text = value ? value : "";
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

DWORD copyText(std::string_view text, char* buffer, DWORD size) {
  const size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<DWORD>(length);
}

// Copies names, each terminated, plus a final terminator; a list that does
// not fit is cut and reported as size - 2.
DWORD copyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
  std::string list;
  for (const std::string& name : names) {
    list += name;
    list += '\0';
  }
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

const ProfileEntry* lookup(const ProfileDocument& document, std::string_view section, std::string_view key) {
  const ProfileSection* found = document.findSection(section);
  return found ? document.findEntry(*found, key) : nullptr;
}

bool hasLineBreakOrNul(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; }

// Names and values that would change the structure of the file are refused,
// since they may come from outside (downloaded lists, player names).
bool isWritable(const char* section, const char* key, const char* value) {
  const std::string_view sectionText = section;
  if (hasLineBreakOrNul(sectionText) || sectionText.find(']') != sectionText.npos) return false;
  if (key) {
    const std::string_view keyText = key;
    const size_t first = keyText.find_first_not_of(" \t");
    if (first == keyText.npos) return false;
    if (hasLineBreakOrNul(keyText) || keyText.find('=') != keyText.npos) return false;
    if (keyText[first] == '[' || keyText[first] == ';') return false;
  }
  if (value && hasLineBreakOrNul(value)) return false;
  return true;
}

}  // namespace

DWORD getPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* fileName) {
  if (!buffer || size == 0) return 0;
  const auto document = loadProfile(fileName);
  if (!document) return copyText(defaultText(defaultValue), buffer, size);
  if (!section) {
    std::vector<std::string> names;
    for (const ProfileSection& each : document->sections()) names.push_back(each.name);
    return copyList(names, buffer, size);
  }
  if (!key) {
    std::vector<std::string> names;
    if (const ProfileSection* found = document->findSection(section)) {
      for (const ProfileEntry& entry : found->entries) {
        if (document->findEntry(*found, document->keyOf(entry)) == &entry) names.emplace_back(document->keyOf(entry));
      }
    }
    return copyList(names, buffer, size);
  }
  const ProfileEntry* entry = lookup(*document, section, key);
  return copyText(entry ? document->valueOf(*entry) : defaultText(defaultValue), buffer, size);
}

UINT getPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  const auto document = loadProfile(fileName);
  if (!document) return static_cast<UINT>(defaultValue);
  const ProfileEntry* entry = lookup(*document, section, key);
  if (!entry) return static_cast<UINT>(defaultValue);
  const std::string_view text = document->valueOf(*entry);
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  uint32_t number = 0;
  // Wraps like 32-bit arithmetic instead of overflowing.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) number = number * 10u + (text[at] - '0');
  return negative ? 0u - number : number;
}

namespace {

// One key's new value in a section; a null value deletes the key.
struct ProfileEdit {
  const char* key;
  const char* value;
};

// Applies every edit to the file's section and writes the file once.
BOOL applyProfileEdits(const char* section, const std::vector<ProfileEdit>& edits, const char* fileName) {
  for (const ProfileEdit& edit : edits) {
    if (!isWritable(section, edit.key, edit.value)) {
      debugTrace("profile: refused a write whose names or value hold a line break or a structural character");
      return 0;
    }
  }
  const std::string path = profilePath(fileName);
  if (path.empty()) return 0;
  std::lock_guard guard(writeLock());
  // The cached copy is about to be replaced: it goes before the file is read
  // again, and each edit's document goes once its new text is made, so a
  // large file is held at most twice (the text as read is not kept beside
  // them: a change is seen edit by edit).
  ProfileCache::instance().forget(path);
  std::string current;
  const FileError readError = readWholeFile(path, current, ProfileDocument::kMaxFileSize);
  if (readError == EFBIG) {
    debugTracef("profile: %s is too large to be written", path.c_str());
    return 0;
  }
  if (readError != 0 && readError != ENOENT) return 0;
  const bool existed = readError == 0;
  std::string updated = std::move(current);
  bool onlyDeletes = true;
  bool changed = false;
  for (const ProfileEdit& edit : edits) {
    const ProfileDocument document(std::move(updated));
    if (!edit.key) {
      updated = document.withoutSection(section);
    } else if (!edit.value) {
      updated = document.withoutKey(section, edit.key);
    } else {
      updated = document.withValue(section, edit.key, edit.value);
      onlyDeletes = false;
    }
    changed = changed || updated != document.text();
  }
  if (existed && !changed) return 1;
  if (!existed && onlyDeletes) return 1;  // nothing to delete in a missing file
  if (writeWholeFileAtomically(path, updated) != 0) return 0;
  ProfileCache::instance().store(path, std::make_shared<const ProfileDocument>(std::move(updated)));
  rememberTranslation(fileName, path);
  return 1;
}

}  // namespace

BOOL writePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
  if (!section) return 0;
  return applyProfileEdits(section, {ProfileEdit{key, value}}, fileName);
}

BOOL writePrivateProfileStrings(const char* section, const std::vector<std::pair<std::string, std::string>>& values,
                                const char* fileName) {
  if (!section) return 0;
  std::vector<ProfileEdit> edits;
  edits.reserve(values.size());
  for (const auto& [key, value] : values) edits.push_back({key.c_str(), value.c_str()});
  return applyProfileEdits(section, edits, fileName);
}

DWORD getPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* fileName) {
  if (!buffer || size == 0) return 0;
  std::vector<std::string> pairs;
  const auto document = section ? loadProfile(fileName) : nullptr;
  if (document) {
    if (const ProfileSection* found = document->findSection(section)) {
      for (const ProfileEntry& entry : found->entries)
        pairs.push_back(std::string(document->keyOf(entry)) + "=" + std::string(document->valueOf(entry)));
    }
  }
  return copyList(pairs, buffer, size);
}

DWORD getPrivateProfileSectionNames(char* buffer, DWORD size, const char* fileName) {
  return getPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, fileName);
}

std::string readProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::string_view fileName) {
  const std::string file(fileName);
  const auto document = loadProfile(file.c_str());
  if (!document) return std::string(defaultValue);
  const ProfileEntry* entry = lookup(*document, section, key);
  return entry ? std::string(document->valueOf(*entry)) : std::string(defaultValue);
}

void flushProfileCache() {
  ProfileCache::instance().clear();
  std::lock_guard guard(translationLock());
  translations().clear();
}

}  // namespace plat
