/*
 * Reads resource blobs from ELF sections or standalone files and serves strings and raw data out
 * of them. Lookups by handle go through findEntry, which finds the module's record, has
 * moduleResources read its blob on first use, and searches that blob. Lookups by module name first
 * turn the name into a handle. A missing module, blob or entry gives the caller the same empty
 * result, and damage to a module's resources shows only in the debug trace.
 */
#include <algorithm>
#include <cstring>
#include <fstream>

#include "modules/elf_section_reader.h"
#include "modules/module_record.h"
#include "plat/module.h"
#include "plat/resource.h"
#include "plat/trace.h"

namespace plat {
namespace detail {

constexpr std::string_view kResourceSection = ".zevres";
// 32 MiB, or 33554432 bytes; checked before the buffer is allocated.
constexpr std::streamoff kMaxResourceFileSize = 32 << 20;

std::optional<ResourceBlob> readResourceBlob(const std::string& path) {
  ElfSectionResult section = readElfSectionFromFile(path, kResourceSection);
  // Only damage is traced. A file that simply has no such section returns nullopt quietly.
  if (section.status == ElfSectionStatus::Damaged) debugTracef("plat: %s is damaged; its resources are ignored", path.c_str());
  if (section.status != ElfSectionStatus::Found) return std::nullopt;
  auto blob = ResourceBlob::parse(std::move(section.bytes));
  if (!blob) debugTracef("plat: the resources of %s are damaged and ignored", path.c_str());
  return blob;
}

std::optional<ResourceBlob> readResourceFile(const std::string& path, std::string* error) {
  // Shared exit for every failure: traces the reason, stores it if the caller passed a place for
  // it, and yields nullopt.
  auto fail = [&](const std::string& why) -> std::optional<ResourceBlob> {
    debugTracef("plat: resource file %s: %s", path.c_str(), why.c_str());
    if (error) *error = why;
    return std::nullopt;
  };
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail("cannot be opened");
  file.seekg(0, std::ios::end);
  // The position at the end is the file size; tellg gives -1 when the stream has failed, hence the
  // check for a negative value.
  const std::streamoff size = file.tellg();
  if (size < 0) return fail("cannot be read");
  if (size > kMaxResourceFileSize) return fail("is too large");
  file.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // An empty file skips the read and is then refused by parse, which needs at least the 16-byte
  // header.
  if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size)) return fail("cannot be read");
  auto blob = ResourceBlob::parse(std::move(bytes));
  if (!blob) return fail("is not a valid resource file");
  return blob;
}

const ResourceBlob* moduleResources(ModuleRecord& record) {
  // Threads that arrive together wait for one read. A nullopt result is kept as well, so a file
  // without usable resources is not read again on each lookup.
  std::call_once(record.resourcesRead, [&record]() { record.resources = readResourceBlob(record.path); });
  return record.resources ? &*record.resources : nullptr;
}

}  // namespace detail

namespace {

// A module named by the caller; the program when the name is empty or that
// module is not loaded.
HMODULE namedModuleOrProgram(std::string_view name) { return name.empty() ? nullptr : moduleHandle(name); }

// The entry belongs to the blob inside the module's record, so the pointer is good only while that
// record lives.
const detail::ResourceEntry* findEntry(HMODULE module, std::string_view type, const ResourceId& id) {
  auto record = detail::findModuleRecord(module);
  if (!record) return nullptr;
  const detail::ResourceBlob* blob = detail::moduleResources(*record);
  if (!blob) return nullptr;
  return id.named() ? blob->find(type, std::string_view(id.name())) : blob->find(type, static_cast<uint32_t>(id.id()));
}

}  // namespace

int loadString(HMODULE module, UINT id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Cleared before the lookup, so a missing string leaves "" in the buffer along with the 0
  // result.
  buffer[0] = '\0';
  const detail::ResourceEntry* entry = findEntry(module, RT_STRING, id);
  if (!entry) return 0;
  // One byte is kept for the terminator: with size 4, a 10-byte string is cut to 3 bytes and 3 is
  // returned.
  const size_t length = std::min(entry->size, static_cast<size_t>(size - 1));
  std::memcpy(buffer, entry->data, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

int loadString(std::string_view moduleName, UINT id, char* buffer, int size) {
  return loadString(namedModuleOrProgram(moduleName), id, buffer, size);
}

std::string loadString(HMODULE module, UINT id) {
  const detail::ResourceEntry* entry = findEntry(module, RT_STRING, id);
  // Takes the stored size rather than stopping at a NUL, and has no length limit, unlike the
  // buffer form.
  return entry ? std::string(reinterpret_cast<const char*>(entry->data), entry->size) : std::string();
}

ResourceId::ResourceId(std::string_view name) {
  // "#123" is the number 123.
  if (name.size() > 1 && name[0] == '#' && name.size() <= 6) {
    // The length limit of 6 leaves at most five digits, so a real number cannot overflow here.
    // Other characters also pass through the sum, but then digits is false and the value is
    // dropped.
    UINT value = 0;
    bool digits = true;
    for (char c : name.substr(1)) {
      digits = digits && c >= '0' && c <= '9';
      value = value * 10 + static_cast<UINT>(c - '0');
    }
    // "#65535" becomes an id, while "#65536" and "#12a" stay names with their "#".
    if (digits && value <= 0xFFFF) {
      id_ = value;
      return;
    }
  }
  name_ = std::string(name);
}

ResourceView findResource(HMODULE module, std::string_view type, const ResourceId& id) {
  const detail::ResourceEntry* entry = findEntry(module, type, id);
  if (!entry) return {};
  return {entry->data, entry->size};
}

ResourceView findResource(std::string_view moduleName, std::string_view type, const ResourceId& id) {
  return findResource(namedModuleOrProgram(moduleName), type, id);
}

// May read the file, as this can be the first use. A valid blob with no entries still counts as
// having resources.
bool moduleHasResources(HMODULE module) {
  auto record = detail::findModuleRecord(module);
  return record && detail::moduleResources(*record) != nullptr;
}

}  // namespace plat
