#pragma once
// The registry roots kept in their files (internal): each access runs under
// the process lock and the inter-process flock, on a tree reloaded from the
// file whenever the file changed. Thread-safe.

#include <functional>
#include <string>

#include "plat/types.h"
#include "settings/registry_tree.h"

namespace plat {

enum class RegistryRoot { machine, user };

class RegistryStore {
 public:
  static RegistryStore& instance();

  // Runs body on the current tree of root under a shared lock; returns its result.
  LONG read(RegistryRoot root, const std::function<LONG(const RegistryNode&)>& body);

  // Runs body under the exclusive lock. When it returns ERROR_SUCCESS and set
  // changed, the tree is written back atomically; a failed write gives
  // ERROR_WRITE_FAULT and the change is dropped.
  LONG modify(RegistryRoot root, const std::function<LONG(RegistryNode&, bool& changed)>& body);

  // The file of a root under the current zevHome().
  static std::string filePath(RegistryRoot root);
};

}  // namespace plat
