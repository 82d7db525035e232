#pragma once
// The shell's language resources: texts are looked up first in the
// translation beside the program, then in the program itself, so that a
// translation is installed by adding one data file.
//
// The translation is the first of these files that opens (ResourceSource.h):
//   <program path without its extension>-<language>-<country>.res
//   <program path without its extension>-<language>.res
// with language and country from the user's locale (UserLocale.h), for
// example ZEVshell-en-US.res, then ZEVshell-en.res, beside ZEVshell.
//
// One instance is shared by every thread; the translation is looked for on
// first use and kept. An instance is held through a shared pointer, so a
// look-up in progress keeps its translation even while Reload swaps in a new
// one. Thread-safe.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ResourceSource.h"
#include "core/UserLocale.h"

namespace shell {

class LanguageResources {
 public:
  // The shared instance, made on first use.
  static std::shared_ptr<const LanguageResources> Current();
  // Looks for the translation again at the next use (after one was installed
  // or removed, or the opener changed).
  static void Reload();

  // The file names tried, in order, for the program at programPath.
  static std::vector<std::string> CandidateFiles(std::string_view programPath, const UserLocale& locale);

  LanguageResources(std::unique_ptr<ResourceSource> program, std::unique_ptr<ResourceSource> translation,
                    std::string translationFile);

  // Text id: the translation's when it has a non-empty one whose printf
  // fields match the program's text, else the program's; empty when neither
  // has it.
  std::string LoadString(plat::UINT id) const;
  // The translation's resources for plat's dialog calls; null when there
  // is no translation (or it has no resources of its own). Valid while this
  // instance lives.
  plat::HMODULE TranslationModule() const { return translation_ ? translation_->Module() : nullptr; }
  // The translation file in use; empty when there is none.
  const std::string& TranslationFile() const { return translationFile_; }

 private:
  std::unique_ptr<ResourceSource> program_;
  std::unique_ptr<ResourceSource> translation_;
  std::string translationFile_;
};

}  // namespace shell
