#pragma once
// The keys and values of one registry root in memory, and their file format
// (described in plat/registry.h) (internal). Not thread-safe by itself.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/types.h"

namespace plat {

struct RegistryValue {
  std::string name;  // as first written
  DWORD type = 0;
  std::string data;
};

struct RegistryNode {
  std::string name;  // as first written
  std::map<std::string, std::unique_ptr<RegistryNode>> children;  // by lower-cased name
  std::vector<RegistryValue> values;                              // in order of creation

  RegistryNode* child(std::string_view name) const;
  RegistryNode& childOrCreate(std::string_view name);
  RegistryValue* value(std::string_view name);
  const RegistryValue* value(std::string_view name) const;
  bool removeValue(std::string_view name);
};

namespace registry_limits {
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
constexpr size_t kMaxValueSize = 1u << 20;
constexpr size_t kMaxDepth = 512;
constexpr size_t kMaxFileSize = 32u << 20;
}  // namespace registry_limits

// Writes the whole tree in the file format.
std::string serializeRegistry(const RegistryNode& root);
// Reads the file format; nullopt when the text is not in it (the reason in
// *problem when given).
std::optional<RegistryNode> parseRegistry(std::string_view text, std::string* problem = nullptr);

}  // namespace plat
