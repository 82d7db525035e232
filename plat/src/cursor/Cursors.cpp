// System cursors as fixed handles.
#include <atomic>

#include "plat/cursor.h"
#include "plat/display.h"

namespace plat {
namespace {

// The handles are addresses of these tags, so they are unique and stable.
struct CursorTable {
  // Only the addresses matter; these chars are never read.
  char arrow, ibeam, wait, hand;
};
CursorTable table;
// One current cursor for the whole program, starting as the arrow; being atomic, it can be swapped
// and read from different threads.
std::atomic<HCURSOR> current{reinterpret_cast<HCURSOR>(&table.arrow)};

HCURSOR handleOf(char& tag) { return reinterpret_cast<HCURSOR>(&tag); }

}  // namespace

// An instance means a resource, whose id must fit 16 bits; without one, unknown ids give null.
HCURSOR loadCursor(HINSTANCE instance, uintptr_t id) {
  if (instance) return id <= 0xFFFF ? loadCursor(instance, ResourceId(static_cast<UINT>(id))) : nullptr;
  switch (id) {
    case IDC_ARROW: return handleOf(table.arrow);
    case IDC_IBEAM: return handleOf(table.ibeam);
    case IDC_WAIT: return handleOf(table.wait);
    case IDC_HAND: return handleOf(table.hand);
  }
  return nullptr;
}

// The backend hears of real changes only, and after the swap, so getCursor already returns the new
// handle.
HCURSOR setCursor(HCURSOR cursor) {
  HCURSOR previous = current.exchange(cursor);
  if (previous != cursor) activeDisplayBackend().cursorChanged();
  return previous;
}

HCURSOR getCursor() { return current.load(); }

// Null and resource cursors match no tag and give None.
CursorShape cursorShape(HCURSOR cursor) {
  if (cursor == handleOf(table.arrow)) return CursorShape::Arrow;
  if (cursor == handleOf(table.ibeam)) return CursorShape::IBeam;
  if (cursor == handleOf(table.wait)) return CursorShape::Wait;
  if (cursor == handleOf(table.hand)) return CursorShape::Hand;
  return CursorShape::None;
}

CursorShape currentCursorShape() { return cursorShape(getCursor()); }


}  // namespace plat
