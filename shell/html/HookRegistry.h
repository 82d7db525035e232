#pragma once
// A display's hooks by upper-cased name. The first hook registered under a
// name keeps it. Hooks are not owned.

#include <map>
#include <string>

#include "html/Hook.h"

namespace html {

class HookRegistry {
 public:
  // HTMLDisplay::RegisterHook: a name already taken keeps its first hook.
  void RegisterHook(const std::string& name, Hook* hook);
  // The hook of that name (without case) in this registry, null when none.
  // A frame's display asks its parent display next (DocumentOwner::FindHook).
  Hook* FindHook(const std::string& name) const;
  // The name a hook was registered under (upper case), empty when none.
  std::string NameOf(const Hook* hook) const;

 private:
  std::map<std::string, Hook*> hooks_;
};

// StringToUpper: ASCII upper case.
std::string StringToUpper(std::string text);

}  // namespace html
