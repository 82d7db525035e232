// Window classes: one table per process, names compared without regard to case.

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <vector>

#include "plat/trace.h"
#include "plat/window.h"
#include "common/ascii_case.h"
#include "windows/window_classes_of_module.h"
#include "windows/window_system.h"

namespace plat {
namespace detail {

std::string classKey(const std::string& name) { return asciiLower(name); }

namespace {

const link_map* codeOwner(WNDPROC proc) {
  Dl_info info{};
  link_map* owner = nullptr;
  if (!proc || !dladdr1(reinterpret_cast<const void*>(proc), &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP))
    return nullptr;
  return owner;
}

}  // namespace

void forgetClassesOfModule(const link_map* module) {
  if (!module) return;
  auto& system = WindowSystem::instance();
  std::vector<std::pair<std::string, WNDPROC>> procs;
  {
    std::lock_guard guard(system.lock);
    for (auto& [key, record] : system.classes) procs.emplace_back(key, record->info.windowProc);
  }
  // The loader's lock is taken outside the window system's: a module being
  // loaded may make windows while the loader holds its own.
  std::vector<std::pair<std::string, WNDPROC>> gone;
  for (const auto& entry : procs)
    if (codeOwner(entry.second) == module) gone.push_back(entry);
  std::lock_guard guard(system.lock);
  for (const auto& [key, proc] : gone) {
    auto it = system.classes.find(key);
    if (it == system.classes.end() || it->second->info.windowProc != proc) continue;
    // Windows still standing keep their record, but their procedure is about
    // to be unmapped: whatever reaches them next is the caller's fault.
    if (it->second->windows > 0)
      debugTracef("plat: the module of window class \"%s\" is unloaded while %d of its windows remain",
                  it->second->info.className.c_str(), it->second->windows);
    system.classes.erase(it);
  }
}

}  // namespace detail

namespace {
constexpr int kMaxExtraBytes = 256;
}

ATOM registerClass(const WindowClass& windowClass) {
  if (!windowClass.windowProc || windowClass.className.empty()) return 0;
  if (windowClass.windowExtraBytes < 0 || windowClass.windowExtraBytes > kMaxExtraBytes) return 0;
  if (windowClass.classExtraBytes < 0 || windowClass.classExtraBytes > kMaxExtraBytes) return 0;
  auto& system = detail::WindowSystem::instance();
  std::lock_guard guard(system.lock);
  const std::string key = detail::classKey(windowClass.className);
  if (auto taken = system.classes.find(key); taken != system.classes.end()) {
    // The same procedure again is a harmless repeat; another one would leave
    // the caller's windows running code it does not expect.
    if (taken->second->info.windowProc != windowClass.windowProc)
      debugTracef("plat: window class \"%s\" is already registered with another procedure",
                  windowClass.className.c_str());
    return 0;
  }
  auto record = std::make_shared<detail::ClassRecord>();
  record->info = windowClass;
  system.classes[key] = record;
  ATOM atom = system.nextAtom++;
  if (system.nextAtom == 0) system.nextAtom = 0xC000;
  return atom;
}

BOOL unregisterClass(const std::string& className, HINSTANCE instance) {
  auto& system = detail::WindowSystem::instance();
  std::lock_guard guard(system.lock);
  auto it = system.classes.find(detail::classKey(className));
  if (it == system.classes.end() || it->second->windows > 0) return 0;
  system.classes.erase(it);
  return 1;
}

BOOL getClassInfo(const std::string& className, WindowClass* out) {
  auto& system = detail::WindowSystem::instance();
  std::lock_guard guard(system.lock);
  auto it = system.classes.find(detail::classKey(className));
  if (it == system.classes.end()) return 0;
  if (out) *out = it->second->info;
  return 1;
}

}  // namespace plat
