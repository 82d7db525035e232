// Window classes: one table per process, names compared without regard to case.

#include <algorithm>

#include "plat/window.h"
#include "common/ascii_case.h"
#include "windows/window_system.h"

namespace plat {
namespace detail {

std::string classKey(const std::string& name) { return asciiLower(name); }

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
  if (system.classes.count(key)) return 0;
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
