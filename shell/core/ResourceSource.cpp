#include "core/ResourceSource.h"

#include <mutex>

#include "plat/fileio.h"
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

std::unique_ptr<ResourceSource> OpenNothing(const std::string& path) {
  if (plat::fileExists(path)) {
    plat::debugTracef("shell: translation %s is not read: resource files cannot be opened yet", path.c_str());
  }
  return nullptr;
}

std::mutex& OpenerLock() {
  static std::mutex lock;
  return lock;
}

ResourceFileOpener& Opener() {
  static ResourceFileOpener opener = OpenNothing;
  return opener;
}

}  // namespace

std::unique_ptr<ResourceSource> ProgramResources() { return std::make_unique<ProgramSource>(); }

ResourceFileOpener SetResourceFileOpener(ResourceFileOpener opener) {
  std::lock_guard guard(OpenerLock());
  ResourceFileOpener previous = std::move(Opener());
  Opener() = opener ? std::move(opener) : ResourceFileOpener(OpenNothing);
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
