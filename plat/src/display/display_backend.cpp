// Backend registry: the backends register themselves by name; headless is
// the default and the fallback.

#include <atomic>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

#include "plat/display.h"
#include "headless/HeadlessDisplayBackend.h"
#include "plat/trace.h"

namespace plat {
namespace {

// active owns the backend in use. retired keeps replaced ones alive, because activeDisplayBackend
// hands out plain references that callers may still hold.
struct BackendRegistry {
  std::mutex lock;
  std::map<std::string, DisplayBackendFactory> factories;
  std::unique_ptr<DisplayBackend> active;
  std::vector<std::unique_ptr<DisplayBackend>> retired;
};

// Published copy of the registry's active pointer, readable without the lock.
std::atomic<DisplayBackend*> chosen{nullptr};

// Every exit the process controls puts the screen back as it found it.
void putTheScreenBack() {
  // The mode goes back first, as restoring it works through the backend that shutdown then stops.
  restoreDisplayMode();
  if (DisplayBackend* backend = chosen.load()) backend->shutdown(1000);
}

std::terminate_handler previousTerminate = nullptr;

[[noreturn]] void terminateAfterPuttingTheScreenBack() {
  putTheScreenBack();
  // A terminate handler is not meant to return; abort covers a missing one or one that does.
  if (previousTerminate) previousTerminate();
  std::abort();
}

void guardTheScreen() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(putTheScreenBack);
    previousTerminate = std::set_terminate(terminateAfterPuttingTheScreenBack);
  });
}

BackendRegistry& registry() {
  // Not destroyed at exit, so the backend behind chosen is still there when the atexit handler
  // runs.
  static BackendRegistry* state = new BackendRegistry();
  return *state;
}

}  // namespace

void registerDisplayBackend(const std::string& name, DisplayBackendFactory factory) {
  auto& state = registry();
  std::lock_guard guard(state.lock);
  state.factories[name] = std::move(factory);
}

DisplayBackend& activeDisplayBackend() {
  // Asked on every pump pass: once chosen, no lock.
  if (DisplayBackend* backend = chosen.load(std::memory_order_acquire)) return *backend;
  auto& state = registry();
  std::lock_guard guard(state.lock);
  // Looked at again under the lock, since another thread may have chosen while this one waited.
  if (!state.active) {
    const char* wanted = std::getenv("ZEV_DISPLAY");
    const std::string name = wanted && *wanted ? wanted : "headless";
    if (name != "headless") {
      auto it = state.factories.find(name);
      // Runs with the registry lock held: a factory that calls registerDisplayBackend or
      // activeDisplayBackend would lock the same mutex twice.
      if (it != state.factories.end()) state.active = it->second();
      // A backend that cannot reach its screen gives way to headless.
      if (state.active && !state.active->started()) state.active.reset();
      if (!state.active) debugTracef("plat: display backend '%s' not available, using headless", name.c_str());
    }
    if (!state.active) state.active = makeHeadlessDisplayBackend();
    // Release pairs with the acquire load above, so a thread that sees the pointer also sees the
    // finished backend.
    chosen.store(state.active.get(), std::memory_order_release);
    if (std::string(state.active->name()) != "headless") guardTheScreen();
  }
  return *state.active;
}

void useDisplayBackend(std::unique_ptr<DisplayBackend> backend) {
  if (!backend) return;
  auto& state = registry();
  std::lock_guard guard(state.lock);
  if (state.active) state.retired.push_back(std::move(state.active));
  state.active = std::move(backend);
  chosen.store(state.active.get(), std::memory_order_release);
}

}  // namespace plat
