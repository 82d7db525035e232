// Icons and cursors from module resources: handles to pictures, shared or
// owned, and drawing them.

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "common/ascii_case.h"
#include "cursor/icon_file.h"
#include "plat/bmp.h"
#include "plat/cursor.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/resource.h"

namespace plat {
namespace {

// The pixels are filled in before load files the picture in the handle table and are only read
// after that, so a holder of the pointer can use them without the lock.
struct Picture {
  CursorImage image;
  bool shared = false;
};

// The lock covers both maps and the counter. An entry in the shared map is made in the same locked
// step as its entry in byHandle, and destroy keeps shared pictures, so a handle found there still
// has its picture.
struct Pictures {
  std::mutex lock;
  std::map<uintptr_t, std::shared_ptr<Picture>> byHandle;
  // (module, type, "#id" or name, width, height) -> the shared handle
  std::map<std::tuple<HINSTANCE, UINT, std::string, int, int>, uintptr_t> shared;
  // Handles are counter values, not addresses, and grow by 8 without reuse, so a destroyed handle
  // finds nothing instead of a newer picture.
  uintptr_t next = 0x1C0000;
};

// The state is allocated once and not deleted, so calls made while static objects are torn down at
// exit still find it.
Pictures& pictures() {
  static Pictures* state = new Pictures();
  return *state;
}

// Returns a counted reference, so a drawing in progress keeps its pixels when another thread
// destroys the handle meanwhile.
std::shared_ptr<Picture> find(const void* handle) {
  auto& all = pictures();
  std::lock_guard guard(all.lock);
  auto it = all.byHandle.find(reinterpret_cast<uintptr_t>(handle));
  return it == all.byHandle.end() ? nullptr : it->second;
}

// The picture scaled (nearest) to width x height.
CursorImage scaled(const CursorImage& source, int width, int height) {
  if (width == source.width && height == source.height) return source;
  CursorImage out;
  out.width = width;
  out.height = height;
  // The hot spot moves with the pixels: x = 10 in a 32 wide picture becomes 10 * 48 / 32 = 15 at
  // width 48.
  out.hotSpot = POINT{source.hotSpot.x * width / source.width, source.hotSpot.y * height / source.height};
  out.argb.resize(static_cast<size_t>(width) * height);
  // Integer division keeps the source index inside the picture: from 32 to 48 columns, the last
  // one, 47, reads 47 * 32 / 48 = 31.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.argb[static_cast<size_t>(y) * width + x] =
          source.argb[static_cast<size_t>(y * source.height / height) * source.width + x * source.width / width];
  return out;
}

uintptr_t load(HINSTANCE instance, const ResourceId& id, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) return 0;
  const int standard = getSystemMetrics(type == IMAGE_ICON ? SM_CXICON : SM_CXCURSOR);
  // The defaults are filled in before the shared key is built, so a request for 0 x 0 with this
  // flag and one for the standard size get the same handle.
  if (flags & LR_DEFAULTSIZE) {
    if (cx == 0) cx = standard;
    if (cy == 0) cy = standard;
  }
  // A size still 0 here is allowed and means the size of the decoded picture.
  if (cx < 0 || cy < 0 || cx > 256 || cy > 256) return 0;
  const bool shared = (flags & LR_SHARED) != 0;
  // Names are compared without regard to case, so they are kept folded.
  const std::string key = id.named() ? asciiLower(id.name()) : "#" + std::to_string(id.id());
  auto& all = pictures();
  if (shared) {
    // The lock is dropped again before the resource is decoded, so two threads may both miss here
    // and decode the same picture; the emplace below settles which one counts.
    std::lock_guard guard(all.lock);
    auto it = all.shared.find({instance, type, key, cx, cy});
    if (it != all.shared.end()) return it->second;
  }
  const ResourceView data = findResource(instance, type == IMAGE_ICON ? RT_ICON : RT_CURSOR, id);
  if (!data) return 0;
  // With a size of 0 the standard size only guides the choice among the stored pictures; the
  // scaling below then keeps the chosen picture's own size.
  std::optional<CursorImage> image = detail::decodeIconFile(data.data, data.size, cx ? cx : standard, cy ? cy : standard);
  if (!image) return 0;
  auto picture = std::make_shared<Picture>();
  picture->image = scaled(*image, cx ? cx : image->width, cy ? cy : image->height);
  picture->shared = shared;
  std::lock_guard guard(all.lock);
  if (shared) {
    // The 0 is a placeholder replaced under the same lock. If another thread filed the key first,
    // its handle is returned and the picture decoded here is dropped.
    auto [it, inserted] = all.shared.emplace(std::make_tuple(instance, type, key, cx, cy), 0);
    if (!inserted) return it->second;
    it->second = all.next;
  }
  const uintptr_t handle = all.next;
  all.next += 8;
  all.byHandle[handle] = std::move(picture);
  return handle;
}

BOOL destroy(const void* handle) {
  auto& all = pictures();
  std::lock_guard guard(all.lock);
  auto it = all.byHandle.find(reinterpret_cast<uintptr_t>(handle));
  if (it == all.byHandle.end()) return 0;
  // A shared picture stays in the table and the call still reports success, since other callers
  // may hold the same handle.
  if (!it->second->shared) all.byHandle.erase(it);
  return 1;
}

}  // namespace

HCURSOR loadCursor(HINSTANCE instance, const ResourceId& id) {
  return reinterpret_cast<HCURSOR>(load(instance, id, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

HICON loadIcon(HINSTANCE instance, const ResourceId& id) {
  return reinterpret_cast<HICON>(load(instance, id, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

HICON loadIconImage(HINSTANCE instance, const ResourceId& id, UINT type, int cx, int cy, UINT flags) {
  return reinterpret_cast<HICON>(load(instance, id, type, cx, cy, flags));
}

BOOL destroyIcon(HICON icon) { return destroy(icon); }

BOOL destroyCursor(HCURSOR cursor) {
  // The system cursors are shared too: destroying one keeps it.
  if (cursorShape(cursor) != CursorShape::None) return 1;
  return destroy(cursor);
}

bool getCursorImage(HCURSOR cursor, CursorImage* image) {
  auto picture = find(cursor);
  if (!picture || !image) return false;
  *image = picture->image;
  return true;
}

// Icons and cursors live in one handle table, so the cast is enough to look an icon up.
bool getIconImage(HICON icon, CursorImage* image) { return getCursorImage(reinterpret_cast<HCURSOR>(icon), image); }

BOOL drawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  auto picture = find(icon);
  if (!picture || !dc) return 0;
  // The flag overrides both sizes given by the caller and makes the icon square.
  if (flags & DI_DEFAULTSIZE) cx = cy = getSystemMetrics(SM_CXICON);
  const CursorImage image = scaled(picture->image, cx > 0 ? cx : picture->image.width, cy > 0 ? cy : picture->image.height);
  // Half-transparent pixels count as opaque or not by their alpha: icons here have a mask, not shades.
  for (int row = 0; row < image.height; ++row)
    for (int col = 0; col < image.width; ++col) {
      const uint32_t p = image.argb[static_cast<size_t>(row) * image.width + col];
      // An alpha of 0x80 is drawn as a solid pixel and 0x7F is skipped; nothing is blended with
      // what the device context already shows.
      if ((p >> 24) >= 0x80) setPixel(dc, x + col, y + row, rgb(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p)));
    }
  return 1;
}

BOOL drawIcon(HDC dc, int x, int y, HICON icon) { return drawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

}  // namespace plat
