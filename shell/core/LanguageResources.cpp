#include "core/LanguageResources.h"

#include <mutex>

#include "core/FormatFields.h"
#include "plat/path.h"
#include "plat/trace.h"

namespace shell {
namespace {

std::mutex& SharedLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<const LanguageResources>& Shared() {
  static std::shared_ptr<const LanguageResources> instance;
  return instance;
}

std::shared_ptr<const LanguageResources> Load() {
  const std::vector<std::string> candidates = LanguageResources::CandidateFiles(plat::programPath(), GetUserLocale());
  for (const std::string& file : candidates) {
    if (std::unique_ptr<ResourceSource> translation = OpenResourceFile(file)) {
      return std::make_shared<const LanguageResources>(ProgramResources(), std::move(translation), file);
    }
  }
  return std::make_shared<const LanguageResources>(ProgramResources(), nullptr, std::string());
}

}  // namespace

LanguageResources::LanguageResources(std::unique_ptr<ResourceSource> program,
                                     std::unique_ptr<ResourceSource> translation, std::string translationFile)
    : program_(std::move(program)), translation_(std::move(translation)), translationFile_(std::move(translationFile)) {}

std::shared_ptr<const LanguageResources> LanguageResources::Current() {
  std::lock_guard guard(SharedLock());
  if (!Shared()) Shared() = Load();
  return Shared();
}

void LanguageResources::Reload() {
  std::lock_guard guard(SharedLock());
  Shared().reset();
}

std::vector<std::string> LanguageResources::CandidateFiles(std::string_view programPath, const UserLocale& locale) {
  if (locale.language.empty()) return {};
  // Only the file name's extension goes: a "." in a folder name stays.
  std::string stem(programPath);
  const size_t separator = plat::lastSeparator(stem);
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) stem.resize(dot);
  std::vector<std::string> files;
  if (!locale.country.empty()) files.push_back(stem + "-" + locale.language + "-" + locale.country + ".res");
  files.push_back(stem + "-" + locale.language + ".res");
  return files;
}

// A translation is outside data: its text is taken as a format only when it
// asks for the same arguments as the program's own, so a wrong or hostile
// file can change the words but never what the formatting reads.
std::string LanguageResources::LoadString(plat::UINT id) const {
  std::optional<std::string> own = program_ ? program_->String(id) : std::nullopt;
  if (translation_) {
    std::optional<std::string> translated = translation_->String(id);
    if (translated && !translated->empty()) {
      if (SameFormatFields(own.value_or(std::string()), *translated)) return *translated;
      plat::debugTracef("shell: text %u of %s does not match the program's fields; the program's is used", id,
                        translationFile_.c_str());
    }
  }
  return own.value_or(std::string());
}

}  // namespace shell
