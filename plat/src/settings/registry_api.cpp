/*
 * Offers handle-based registry calls on top of the trees held by RegistryStore. A handle stands
 * for a root, a path of names and the access asked for; calls that work on a key turn the handle
 * into a copy of these, then find the node again inside a read or modify callback of the store.
 * Because no node pointer outlives its callback, a key deleted while open is noticed on the next
 * use as ERROR_KEY_DELETED. Modify callbacks report through changed whether they altered the tree.
 * The handle table has its own lock, which is not held while the store is called.
 */
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "files/case_lookup.h"
#include "plat/registry.h"
#include "settings/registry_store.h"

namespace plat {
namespace {

// What a handle stands for. The key is held by path, not by node, so if it is deleted and created
// again under the same path, an old handle reaches the new key.
struct OpenKey {
  RegistryRoot root = RegistryRoot::user;
  std::vector<std::string> path;  // components below the root, as given
  REGSAM access = 0;
};

// Guards both handles() and nextHandle(); take it before touching either.
std::mutex& handleLock() {
  static std::mutex lock;
  return lock;
}

std::map<uintptr_t, OpenKey>& handles() {
  static std::map<uintptr_t, OpenKey> table;
  return table;
}

uintptr_t& nextHandle() {
  static uintptr_t next = 0x1000;
  return next;
}

// The two predefined roots have no table entry and resolve to an empty path with full access.
// Other handles give a copy of their entry, so a caller can go on without the lock even if another
// thread closes the handle meanwhile.
std::optional<OpenKey> resolve(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return OpenKey{RegistryRoot::machine, {}, KEY_ALL_ACCESS};
  if (key == HKEY_CURRENT_USER) return OpenKey{RegistryRoot::user, {}, KEY_ALL_ACCESS};
  std::lock_guard guard(handleLock());
  const auto found = handles().find(reinterpret_cast<uintptr_t>(key));
  if (found == handles().end()) return std::nullopt;
  return found->second;
}

HKEY addHandle(OpenKey key) {
  std::lock_guard guard(handleLock());
  const uintptr_t id = nextHandle();
  // The first handle is 0x1000, the next 0x1004. A closed handle therefore stays unknown instead
  // of quietly meaning some other key.
  nextHandle() += 4;  // never reused
  handles().emplace(id, std::move(key));
  return reinterpret_cast<HKEY>(id);
}

// Appends the components of subKey ("\"-separated; empty parts skipped).
bool appendComponents(std::vector<std::string>& path, const char* subKey) {
  if (!subKey) return true;
  const std::string_view text = subKey;
  size_t from = 0;
  // The bound includes text.size() so that an empty last part is handled like the others. For
  // "a\b", of length 3, the cuts are at 1 and 3, and from ends at 4.
  while (from <= text.size()) {
    size_t cut = text.find('\\', from);
    if (cut == std::string_view::npos) cut = text.size();
    const std::string_view part = text.substr(from, cut - from);
    // A refusal can leave earlier parts already appended, so callers pass a path of their own that
    // they drop on failure.
    if (part.size() > registry_limits::kMaxKeyNameLength) return false;
    if (!part.empty()) path.emplace_back(part);
    from = cut + 1;
  }
  // The limit counts the whole path below the root, including the components that came with the
  // parent handle.
  return path.size() <= registry_limits::kMaxDepth;
}

// An empty path gives the root itself; the first missing component ends the walk with null.
const RegistryNode* findNode(const RegistryNode& root, const std::vector<std::string>& path) {
  const RegistryNode* node = &root;
  for (const std::string& part : path) {
    node = node->child(part);
    if (!node) return nullptr;
  }
  return node;
}

// Shares the walk above. Casting const away is allowed because the caller's root was not const to
// begin with.
RegistryNode* findNode(RegistryNode& root, const std::vector<std::string>& path) {
  return const_cast<RegistryNode*>(findNode(static_cast<const RegistryNode&>(root), path));
}

// A null name and an empty one select the same value.
std::string_view valueName(const char* name) { return name ? std::string_view(name) : std::string_view(); }

// Copies data as a query does; see regQueryValue in the header.
LONG copyData(const RegistryValue& value, DWORD* type, BYTE* data, DWORD* size) {
  if (type) *type = value.type;
  // Without size only the type can be asked for, since the capacity of data would be unknown.
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const auto stored = static_cast<DWORD>(value.data.size());
  if (!data) {
    *size = stored;
    return ERROR_SUCCESS;
  }
  // The capacity is saved before *size is overwritten with the stored length. With 10 bytes stored
  // and room for 4, the caller gets ERROR_MORE_DATA and a size of 10, and data is left untouched.
  const DWORD capacity = *size;
  *size = stored;
  if (capacity < stored) return ERROR_MORE_DATA;
  std::memcpy(data, value.data.data(), stored);
  // A text stored without its terminator still reads as a terminated text.
  if (value.type == REG_SZ && capacity > stored && (stored == 0 || value.data.back() != '\0')) data[stored] = 0;
  // The added terminator is not counted in *size: three stored bytes read into a buffer of 4
  // report 3, and a buffer of exactly 3 gets no terminator.
  return ERROR_SUCCESS;
}

// On entry *nameSize counts the terminator, on return it does not: "Run" needs 4 and reports 3.
// When the room is too small *nameSize keeps its value, so unlike copyData this does not tell the
// size needed.
LONG copyName(const std::string& text, char* name, DWORD* nameSize) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  if (text.size() + 1 > *nameSize) return ERROR_MORE_DATA;
  std::memcpy(name, text.c_str(), text.size() + 1);
  *nameSize = static_cast<DWORD>(text.size());
  return ERROR_SUCCESS;
}

// Looks the key up with a read first and turns to modify only when it is missing and create is
// set, so opening an existing key does not go through a modification.
LONG openOrCreate(HKEY parent, const char* subKey, REGSAM access, HKEY* result, DWORD* disposition, bool create) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::optional<OpenKey> base = resolve(parent);
  if (!base) return ERROR_INVALID_HANDLE;
  // The access asked for is recorded as given; calls such as regSetValue and regQueryValue test it
  // when the handle is used.
  OpenKey key{base->root, base->path, access};
  if (!appendComponents(key.path, subKey)) return ERROR_INVALID_PARAMETER;
  LONG status = RegistryStore::instance().read(key.root, [&](const RegistryNode& root) -> LONG {
    // Tells a parent that was deleted while open from a subkey that is not there. A root has an
    // empty path and needs no such check.
    if (!base->path.empty() && !findNode(root, base->path)) return ERROR_KEY_DELETED;
    return findNode(root, key.path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  bool created = false;
  if (status == ERROR_FILE_NOT_FOUND && create) {
    // The right is needed only when something has to be created; regCreateKey on an existing key
    // succeeds without it.
    if ((base->access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
    status = RegistryStore::instance().modify(key.root, [&](RegistryNode& root, bool& changed) -> LONG {
      // The tree may have changed between the two store calls, so the parent is checked again. If
      // another thread has made the key by then, created stays false and the key is reported as an
      // existing one.
      if (!base->path.empty() && !findNode(root, base->path)) return ERROR_KEY_DELETED;
      RegistryNode* node = &root;
      for (const std::string& part : key.path) {
        // The test must come before childOrCreate, after which a new node looks like an old one.
        // Missing keys along the way are made too: for "a\b\c" with only a present, b and c are
        // both created.
        if (!node->child(part)) changed = created = true;
        node = &node->childOrCreate(part);
      }
      return ERROR_SUCCESS;
    });
  }
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = addHandle(std::move(key));
  return ERROR_SUCCESS;
}

}  // namespace

LONG regOpenKey(HKEY parent, const char* subKey, REGSAM access, HKEY* result) {
  return openOrCreate(parent, subKey, access, result, nullptr, false);
}

LONG regCreateKey(HKEY parent, const char* subKey, REGSAM access, HKEY* result, DWORD* disposition) {
  return openOrCreate(parent, subKey, access, result, disposition, true);
}

LONG regCloseKey(HKEY key) {
  // The roots are not in the table, so closing one does nothing, and it stays usable.
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  std::lock_guard guard(handleLock());
  // erase returns the number of entries removed, so closing a handle twice gives
  // ERROR_INVALID_HANDLE the second time.
  return handles().erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG regSetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) {
  const std::optional<OpenKey> open = resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  const std::string_view valueText = valueName(name);
  if (valueText.size() > registry_limits::kMaxValueNameLength || size > registry_limits::kMaxValueSize ||
      (!data && size != 0)) {
    return ERROR_INVALID_PARAMETER;
  }
  // Null data gets this far only with a size of 0 and is stored as an empty value.
  const std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
  return RegistryStore::instance().modify(open->root, [&](RegistryNode& root, bool& changed) -> LONG {
    RegistryNode* node = findNode(root, open->path);
    if (!node) return ERROR_KEY_DELETED;
    if (RegistryValue* existing = node->value(valueText)) {
      // The comparison has to precede the assignments; writing the same type and bytes again
      // counts as no change.
      changed = existing->type != type || existing->data != bytes;
      existing->type = type;
      existing->data = bytes;
    } else {
      // New values go to the end, so the indexes regEnumValue uses for the others stay the same.
      node->values.push_back(RegistryValue{std::string(valueText), type, bytes});
      changed = true;
    }
    return ERROR_SUCCESS;
  });
}

LONG regQueryValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) {
  const std::optional<OpenKey> open = resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  // The value is copied out within the callback, as the node and value pointers are used only
  // there.
  return RegistryStore::instance().read(open->root, [&](const RegistryNode& root) -> LONG {
    const RegistryNode* node = findNode(root, open->path);
    if (!node) return ERROR_KEY_DELETED;
    const RegistryValue* value = node->value(valueName(name));
    if (!value) return ERROR_FILE_NOT_FOUND;
    return copyData(*value, type, data, size);
  });
}

// Builds the number from the stored bytes, lowest first, whatever the value's type. Shorter data
// is filled up with zeros, so the bytes 01 02 give 0x0201, or 513; data longer than 4 bytes fails
// with ERROR_MORE_DATA and leaves *value alone.
LONG regQueryDword(HKEY key, const char* name, DWORD* value) {
  if (!value) return ERROR_INVALID_PARAMETER;
  BYTE bytes[4] = {0, 0, 0, 0};
  DWORD size = sizeof bytes;
  DWORD type = 0;
  const LONG status = regQueryValue(key, name, &type, bytes, &size);
  if (status != ERROR_SUCCESS) return status;
  if (size < 4) std::memset(bytes + size, 0, 4 - size);  // a short text's added terminator is not data
  *value = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) | (static_cast<DWORD>(bytes[2]) << 16) |
           (static_cast<DWORD>(bytes[3]) << 24);
  return ERROR_SUCCESS;
}

LONG regDeleteValue(HKEY key, const char* name) {
  const std::optional<OpenKey> open = resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  return RegistryStore::instance().modify(open->root, [&](RegistryNode& root, bool& changed) -> LONG {
    RegistryNode* node = findNode(root, open->path);
    if (!node) return ERROR_KEY_DELETED;
    // The result of the removal serves both as the change report and as the test for a missing
    // value.
    changed = node->removeValue(valueName(name));
    return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

namespace {

// Common part of regDeleteKey and regDeleteTree. A subKey that is null, empty or only backslashes
// adds no component and so means the open key itself, which only the tree form accepts, and then
// only to empty it.
LONG deleteBelow(HKEY parent, const char* subKey, bool tree) {
  const std::optional<OpenKey> open = resolve(parent);
  if (!open) return ERROR_INVALID_HANDLE;
  std::vector<std::string> path = open->path;
  if (!appendComponents(path, subKey)) return ERROR_INVALID_PARAMETER;
  const bool wholeKey = path.size() > open->path.size();
  if (!wholeKey && !tree) return ERROR_INVALID_PARAMETER;  // a key does not delete itself
  return RegistryStore::instance().modify(open->root, [&](RegistryNode& root, bool& changed) -> LONG {
    if (!findNode(root, open->path)) return ERROR_KEY_DELETED;
    RegistryNode* node = findNode(root, path);
    if (!node) return ERROR_FILE_NOT_FOUND;
    if (!wholeKey) {
      // Everything below the open key goes; the key itself stays.
      changed = !node->children.empty() || !node->values.empty();
      node->children.clear();
      node->values.clear();
      return ERROR_SUCCESS;
    }
    // Only subkeys stand in the way of a plain delete; values go with their key.
    if (!tree && !node->children.empty()) return ERROR_ACCESS_DENIED;
    // wholeKey means at least one component was added, so path.end() - 1 is valid, and the parent
    // must exist because node was just reached through it.
    RegistryNode* parentNode = findNode(root, std::vector<std::string>(path.begin(), path.end() - 1));
    // Children are filed under their lower-cased names, so the name has to be lowered to match.
    // The erased node must not be used after this.
    parentNode->children.erase(asciiLower(path.back()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

}  // namespace

LONG regDeleteKey(HKEY parent, const char* subKey) { return deleteBelow(parent, subKey, false); }

LONG regDeleteTree(HKEY parent, const char* subKey) { return deleteBelow(parent, subKey, true); }

// The index is a position among the children at the time of the call. Deleting a child moves those
// after it down by one, so a loop that deletes as it counts up would skip some.
LONG regEnumKey(HKEY key, DWORD index, char* name, DWORD* nameSize) {
  const std::optional<OpenKey> open = resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_ENUMERATE_SUB_KEYS) == 0) return ERROR_ACCESS_DENIED;
  return RegistryStore::instance().read(open->root, [&](const RegistryNode& root) -> LONG {
    const RegistryNode* node = findNode(root, open->path);
    if (!node) return ERROR_KEY_DELETED;
    if (index >= node->children.size()) return ERROR_NO_MORE_ITEMS;
    auto it = node->children.begin();
    std::advance(it, index);
    // The name comes from the node, not from the lower-cased key it is filed under.
    return copyName(it->second->name, name, nameSize);
  });
}

LONG regEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* dataSize) {
  const std::optional<OpenKey> open = resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if ((open->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  return RegistryStore::instance().read(open->root, [&](const RegistryNode& root) -> LONG {
    const RegistryNode* node = findNode(root, open->path);
    if (!node) return ERROR_KEY_DELETED;
    if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& value = node->values[index];
    // The name is copied first, so if it does not fit, type, data and *dataSize stay untouched. If
    // only the data does not fit, *nameSize has already become the length without terminator and
    // must be set again before a retry: for "Run" a 4 has become 3, which is then too small.
    if (const LONG status = copyName(value.name, name, nameSize); status != ERROR_SUCCESS) return status;
    if (!data && !dataSize) {
      if (type) *type = value.type;
      return ERROR_SUCCESS;
    }
    return copyData(value, type, data, dataSize);
  });
}

}  // namespace plat
