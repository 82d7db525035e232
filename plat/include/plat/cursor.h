#pragma once
// Cursors and icons: the system's arrow, hand (pointing finger), I-beam and
// wait cursors as shapes; cursors and icons from module resources (.cur and
// .ico files, by number or by name) as pictures; the cursor currently set;
// drawing icons. The show-cursor counter is in display.h. A backend that shows
// a real pointer asks getCursorImage(), else cursorShape().

#include <cstdint>
#include <vector>

#include "plat/resource.h"
#include "plat/window.h"

namespace plat {

constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDC_IBEAM = 32513;
constexpr uintptr_t IDC_WAIT = 32514;
constexpr uintptr_t IDC_HAND = 32649;

enum class CursorShape { None, Arrow, IBeam, Wait, Hand };

// A system cursor (instance null, id IDC_*), or a cursor of the module's
// resources (type CURSOR) at the standard size; the same handle every time,
// which destroyCursor leaves alone. Null for an unknown id or a damaged file.
HCURSOR loadCursor(HINSTANCE instance, uintptr_t id);
HCURSOR loadCursor(HINSTANCE instance, const ResourceId& id);
// An icon of the module's resources (type ICON) at the standard size (32 x 32), shared as above.
HICON loadIcon(HINSTANCE instance, const ResourceId& id);

constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;
// An icon (IMAGE_ICON) or cursor (IMAGE_CURSOR, cast the result) of the
// module's resources at cx x cy (0: the picture's own size; LR_DEFAULTSIZE:
// the standard size). LR_SHARED gives the one handle of that picture and
// size, never destroyed; without it each call makes a handle to destroy.
[[nodiscard]] HICON loadIconImage(HINSTANCE instance, const ResourceId& id, UINT type, int cx, int cy, UINT flags);
// Free a handle made without LR_SHARED. Shared and system handles stay and
// the call succeeds; FALSE for a stale handle.
BOOL destroyIcon(HICON icon);
BOOL destroyCursor(HCURSOR cursor);

constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
// Draws the icon with its top-left corner at (x, y), scaled (nearest) to cx x
// cy (0: its own size; DI_DEFAULTSIZE: the standard size); its transparent
// pixels leave the surface as it is.
BOOL drawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerBrush, UINT flags);
BOOL drawIcon(HDC dc, int x, int y, HICON icon);
// Makes the cursor current (null hides it) and returns the previous one; thread-safe.
HCURSOR setCursor(HCURSOR cursor);
HCURSOR getCursor();
CursorShape cursorShape(HCURSOR cursor);
CursorShape currentCursorShape();

// The picture of a cursor or icon made from an image (module resources):
// 0xAARRGGBB pixels, top row first, and a cursor's hot spot.
struct CursorImage {
  int width = 0;
  int height = 0;
  POINT hotSpot;
  std::vector<uint32_t> argb;
};
// False for the system cursors (they have shapes, not pictures) and stale handles.
bool getCursorImage(HCURSOR cursor, CursorImage* image);
bool getIconImage(HICON icon, CursorImage* image);

}  // namespace plat
