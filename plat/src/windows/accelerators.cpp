// Accelerator tables: from resources or arrays, matched against key and character messages.

#include "plat/accelerators.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/ascii_case.h"
#include "plat/input.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace plat {
namespace {

struct Table {
  std::vector<ACCEL> entries;
  bool loaded = false;  // from a resource: shared, never freed
};

struct Tables {
  std::mutex lock;
  // Shared ownership lets a table that is being matched outlive its removal from this map.
  std::map<uintptr_t, std::shared_ptr<Table>> byHandle;
  std::map<std::pair<HINSTANCE, std::string>, HACCEL> loaded;  // (module, "#id" or name)
  uintptr_t next = 0x5A000;
};

Tables& tables() {
  static Tables* state = new Tables();
  return *state;
}

// The caller holds the lock, which is not recursive, so it is not taken here. Handles step up by 4
// and are not reused: a destroyed one finds nothing rather than a newer table.
HACCEL add(std::shared_ptr<Table> table) {
  auto& all = tables();
  const uintptr_t value = all.next;
  all.next += 4;
  all.byHandle[value] = std::move(table);
  return reinterpret_cast<HACCEL>(value);
}

std::shared_ptr<Table> find(HACCEL handle) {
  auto& all = tables();
  std::lock_guard guard(all.lock);
  auto it = all.byHandle.find(reinterpret_cast<uintptr_t>(handle));
  return it == all.byHandle.end() ? nullptr : it->second;
}

// Virtual-key entries need Shift, Ctrl and Alt to be exactly as flagged: one with FCONTROL alone
// does not match Ctrl+Shift. Character entries compare the character itself, and only FALT
// matters, through the message it selects.
bool matches(const ACCEL& entry, const MSG& msg) {
  const bool alt = (entry.fVirt & FALT) != 0;
  if (entry.fVirt & FVIRTKEY) {
    if (msg.message != (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) || msg.wParam != entry.key) return false;
    // The state of the moment the key came; a message posted without one reads the current state.
    DWORD state = msg.inputState;
    if (!state) {
      if (getKeyState(VK_SHIFT) & 0x8000) state |= MK_SHIFT;
      if (getKeyState(VK_CONTROL) & 0x8000) state |= MK_CONTROL;
      if (getKeyState(VK_MENU) & 0x8000) state |= MK_ALT;
    }
    return ((state & MK_SHIFT) != 0) == ((entry.fVirt & FSHIFT) != 0) &&
           ((state & MK_CONTROL) != 0) == ((entry.fVirt & FCONTROL) != 0) && ((state & MK_ALT) != 0) == alt;
  }
  return msg.message == (alt ? WM_SYSCHAR : WM_CHAR) && msg.wParam == entry.key;
}

}  // namespace

HACCEL loadAccelerators(HINSTANCE instance, const ResourceId& id) {
  // Id 5 becomes "#5"; names are lower-cased, so Main and MAIN share one entry.
  const std::string key = id.named() ? asciiLower(id.name()) : "#" + std::to_string(id.id());
  auto& all = tables();
  {
    std::lock_guard guard(all.lock);
    auto it = all.loaded.find({instance, key});
    if (it != all.loaded.end()) return it->second;
  }
  const ResourceView data = findResource(instance, RT_ACCELERATOR, id);
  // Six bytes an entry: flags, key, command (16 bits each, little-endian).
  if (!data || data.size == 0 || data.size % 6 != 0) return nullptr;
  auto table = std::make_shared<Table>();
  table->loaded = true;
  for (size_t at = 0; at < data.size; at += 6) {
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    auto word = [&](size_t offset) { return static_cast<WORD>(data.data[at + offset] | (data.data[at + offset + 1] << 8)); };
    table->entries.push_back(ACCEL{static_cast<BYTE>(word(0)), word(2), word(4)});
  }
  std::lock_guard guard(all.lock);
  // The lock was free while the resource was read, so another thread may have entered the same
  // table meanwhile; its handle is then returned and this copy dropped.
  auto [it, inserted] = all.loaded.emplace(std::make_pair(instance, key), nullptr);
  if (inserted) it->second = add(std::move(table));
  return it->second;
}

HACCEL createAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0 || count > 32767) return nullptr;
  auto table = std::make_shared<Table>();
  table->entries.assign(entries, entries + count);
  std::lock_guard guard(tables().lock);
  return add(std::move(table));
}

BOOL destroyAcceleratorTable(HACCEL handle) {
  auto& all = tables();
  std::lock_guard guard(all.lock);
  auto it = all.byHandle.find(reinterpret_cast<uintptr_t>(handle));
  if (it == all.byHandle.end()) return 0;
  // A resource table stays, because later loads return the same handle from the loaded map; the
  // call still reports success.
  if (!it->second->loaded) all.byHandle.erase(it);
  return 1;
}

int translateAccelerator(HWND hwnd, HACCEL handle, const MSG* msg) {
  if (!msg || !isWindow(hwnd)) return 0;
  auto table = find(handle);
  if (!table) return 0;
  for (const ACCEL& entry : table->entries) {
    if (!matches(entry, *msg)) continue;
    // The 1 in the high word marks an accelerator: command 100 gives 0x10064. The table lock is
    // not held here, so the window's handler may create or destroy tables, even this one, which
    // the local reference keeps alive.
    sendMessage(hwnd, WM_COMMAND, makeLong(entry.cmd, 1), 0);
    return 1;
  }
  return 0;
}

}  // namespace plat
