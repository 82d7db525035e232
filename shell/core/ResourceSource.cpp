#include "core/ResourceSource.h"

#include <mutex>

#include "plat/fileio.h"
#include "plat/module.h"
#include "plat/resource.h"
#include "plat/trace.h"

namespace shell {
namespace {

// Texts are read into a buffer of this size, as the shell always has.
constexpr int kStringBufferSize = 2048;

class ProgramSource final : public ResourceSource {
 public:
  std::optional<std::string> String(plat::UINT id) const override {
    char buffer[kStringBufferSize];
    const int length = plat::loadString(static_cast<plat::HMODULE>(nullptr), id, buffer, kStringBufferSize);
    if (length <= 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
  }
};

// A translation file: read by plat as data (strings and dialog templates),
// never loaded as code. Freed with the last look-up that holds it.
class FileSource final : public ResourceSource {
 public:
  explicit FileSource(plat::HMODULE module) : module_(module) {}
  ~FileSource() override { plat::freeModule(module_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  std::optional<std::string> String(plat::UINT id) const override {
    char buffer[kStringBufferSize];
    const int length = plat::loadString(module_, id, buffer, kStringBufferSize);
    if (length <= 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
  }
  plat::HMODULE Module() const override { return module_; }

 private:
  plat::HMODULE module_;
};

std::unique_ptr<ResourceSource> OpenFromDisk(const std::string& path) { return OpenResourceFileData(path); }

std::mutex& OpenerLock() {
  static std::mutex lock;
  return lock;
}

ResourceFileOpener& Opener() {
  static ResourceFileOpener opener = OpenFromDisk;
  return opener;
}

}  // namespace

std::unique_ptr<ResourceSource> ProgramResources() { return std::make_unique<ProgramSource>(); }

std::unique_ptr<ResourceSource> OpenResourceFileData(const std::string& path) {
  if (!plat::fileExists(path)) return nullptr;
  std::string error;
  plat::HMODULE module = plat::loadResourceFile(path, &error);
  if (!module) {
    // A damaged translation is left out; the program's own texts and dialogs stand.
    plat::debugTracef("shell: translation %s is not used: %s", path.c_str(), error.c_str());
    return nullptr;
  }
  return std::make_unique<FileSource>(module);
}

ResourceFileOpener SetResourceFileOpener(ResourceFileOpener opener) {
  std::lock_guard guard(OpenerLock());
  ResourceFileOpener previous = std::move(Opener());
  Opener() = opener ? std::move(opener) : ResourceFileOpener(OpenFromDisk);
  return previous;
}

std::unique_ptr<ResourceSource> OpenResourceFile(const std::string& path) {
  ResourceFileOpener opener;
  {
    std::lock_guard guard(OpenerLock());
    opener = Opener();
  }
  return opener(path);
}

}  // namespace shell
