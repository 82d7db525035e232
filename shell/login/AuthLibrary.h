#pragma once
// AuthLibrary: the shell's one binding of ZEVauth. The library is never
// linked: it is loaded by file name and its twelve entry points are taken by
// ordinal into one table. A pointer stays null when the library does not
// export that ordinal; the login manager's wrappers then answer -13.
//
// Threads: loaded and used by the login manager's flows, which never
// overlap (the library holds no lock); not thread-safe itself.

#include <functional>
#include <string>
#include <string_view>

#include "AuthEntryPoints.h"
#include "plat/module.h"

namespace shell {

// Loads a library by name; null when it cannot be (why says so). The
// program installs one that loads only files that pass the shell's check.
using AuthModuleLoader = std::function<plat::HMODULE(std::string_view name, std::string* why)>;

class AuthLibrary {
 public:
  // The name the shell loads and names in AuthInit (the module holding the
  // verifier key).
  static constexpr const char* kModuleName = "ZEVauth.DLL";

  struct EntryTable {
    zevauth::AuthInitFn init = nullptr;                      // 1
    zevauth::AuthAddDirServerFn addDirServer = nullptr;      // 2
    zevauth::AuthLoginFn login = nullptr;                    // 3
    zevauth::AuthCryptFn encrypt = nullptr;                  // 4
    zevauth::AuthCryptFn decrypt = nullptr;                  // 5
    zevauth::AuthPrivateDecryptFn privateDecrypt = nullptr;  // 6
    zevauth::AuthGetCertificateFn getCertificate = nullptr;  // 7
    zevauth::AuthCreateProfileFn createProfile = nullptr;    // 8
    zevauth::AuthProfileOutFn updateProfile = nullptr;       // 9
    zevauth::AuthProfileOutFn readProfile = nullptr;         // 10
    zevauth::AuthQueryProfileFn queryProfile = nullptr;      // 11
    zevauth::AuthGetLastErrorFn getLastError = nullptr;      // 12
  };

  AuthLibrary() = default;
  AuthLibrary(const AuthLibrary&) = delete;
  AuthLibrary& operator=(const AuthLibrary&) = delete;
  ~AuthLibrary() { Unload(); }

  // Loads the library named in the init record (through loader), takes
  // ordinals 1 to 12 and calls AuthInit with the record. -10 when the
  // library cannot be loaded (the binding stays empty), -13 when AuthInit is
  // missing, else AuthInit's result. The handle stays set even when
  // AuthInit fails.
  int Load(const uint8_t* initRecord, const AuthModuleLoader& loader);
  // Frees the library when bound, then Clear.
  void Unload();
  // Null handle and twelve null pointers.
  void Clear();

  bool IsBound() const { return module_ != nullptr; }
  const EntryTable& Entries() const { return entries_; }
  // Why the last Load could not load the library (empty when it could):
  // a refused library is no wrong password.
  const std::string& LoadFailure() const { return loadFailure_; }
  const std::string& LoadedName() const { return name_; }

 private:
  plat::HMODULE module_ = nullptr;
  std::string loadFailure_, name_;
  EntryTable entries_;
};

}  // namespace shell
