/*
 * Loads the authentication library by name, fills a table of its functions by ordinal and starts
 * it with the caller's init record. The table is valid only while the module is loaded, so handle
 * and table are cleared together.
 */
#include "login/AuthLibrary.h"

#include <cstring>

#include "core/ShellLog.h"

namespace shell {
namespace {

template <typename F>
void Take(plat::HMODULE module, uint32_t ordinal, F& function) {
  function = reinterpret_cast<F>(plat::getProcAddressByOrdinal(module, ordinal));
}

}  // namespace

int AuthLibrary::Load(const uint8_t* initRecord, const AuthModuleLoader& loader) {
  // The record must hold at least 260 bytes. The extra zeroed byte ends the name even when all 256
  // are used.
  char name[257] = {};
  std::memcpy(name, initRecord + 4, 256);
  std::string why;
  module_ = loader ? loader(name, &why) : plat::loadModule(name, &why);
  name_ = name;
  if (!module_) {
    WriteShellLog("Failed to load " + std::string(name) + (why.empty() ? "" : ": " + why));
    Clear();
    // Gives a default reason, so LoadFailure is not empty after a failed load.
    loadFailure_ = why.empty() ? "it does not load" : why;
    return -10;
  }
  loadFailure_.clear();
  Take(module_, 1, entries_.init);
  Take(module_, 2, entries_.addDirServer);
  Take(module_, 3, entries_.login);
  Take(module_, 4, entries_.encrypt);
  Take(module_, 5, entries_.decrypt);
  Take(module_, 6, entries_.privateDecrypt);
  Take(module_, 7, entries_.getCertificate);
  Take(module_, 8, entries_.createProfile);
  Take(module_, 9, entries_.updateProfile);
  Take(module_, 10, entries_.readProfile);
  Take(module_, 11, entries_.queryProfile);
  Take(module_, 12, entries_.getLastError);
  return entries_.init ? entries_.init(initRecord) : -13;
}

void AuthLibrary::Unload() {
  if (module_) plat::freeModule(module_);
  // Clear frees nothing itself, so it must come after freeModule or the handle would be lost.
  Clear();
}

void AuthLibrary::Clear() {
  module_ = nullptr;
  entries_ = EntryTable{};
}

}  // namespace shell
