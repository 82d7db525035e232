/*
 * Finds hooks by name in any case, by upper-casing the name both when registering and when looking
 * up.
 */
#include "html/HookRegistry.h"

#include <cctype>

namespace html {

std::string StringToUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void HookRegistry::RegisterHook(const std::string& name, Hook* hook) { hooks_.emplace(StringToUpper(name), hook); }

Hook* HookRegistry::FindHook(const std::string& name) const {
  auto it = hooks_.find(StringToUpper(name));
  return it == hooks_.end() ? nullptr : it->second;
}

std::string HookRegistry::NameOf(const Hook* hook) const {
  // Searches by value; a hook registered under several names gives the alphabetically first.
  for (const auto& [name, h] : hooks_)
    if (h == hook) return name;
  return {};
}

}  // namespace html
