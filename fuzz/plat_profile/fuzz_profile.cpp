// Parses arbitrary bytes as a private-profile file, reads every section and
// key back, and checks that an edit always reads back as written.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/profile_document.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const plat::ProfileDocument document(std::string(reinterpret_cast<const char*>(data), size));
  if (document.tooLarge()) return 0;
  for (const plat::ProfileSection& section : document.sections()) {
    check(document.findSection(section.name) != nullptr);
    for (const plat::ProfileEntry& entry : section.entries) {
      const plat::ProfileEntry* found = document.findEntry(section, document.keyOf(entry));
      check(found != nullptr && found->line <= entry.line);
    }
  }
  // Setting a key in the first section, or in a new one, reads back as set.
  const std::string section = document.sections().empty() ? std::string("Fuzz") : document.sections().front().name;
  const plat::ProfileDocument edited(document.withValue(section, "fuzz key", "fuzz value"));
  const plat::ProfileSection* found = edited.findSection(section);
  check(found != nullptr);
  const plat::ProfileEntry* entry = edited.findEntry(*found, "FUZZ KEY");
  check(entry != nullptr && edited.valueOf(*entry) == "fuzz value");
  // Deleting it again leaves none behind when the section had none before.
  const plat::ProfileSection* before = document.findSection(section);
  if (before && !document.findEntry(*before, "fuzz key")) {
    const plat::ProfileDocument removed(edited.withoutKey(section, "fuzz key"));
    const plat::ProfileSection* again = removed.findSection(section);
    check(again != nullptr && removed.findEntry(*again, "fuzz key") == nullptr);
  }
  return 0;
}
