#pragma once
// The drawing objects behind the handles of gdi.h, and the table that maps
// handles to them. Every entry point takes gdiLock() first; the objects
// themselves carry no locks.

#include <memory>
#include <mutex>
#include <vector>

#include "gfx/Surface.h"
#include "plat/gdi.h"

namespace plat::gfx {

enum class ObjectKind { Bitmap, Palette, Pen, Brush, Font };

struct GdiObject {
  explicit GdiObject(ObjectKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  ObjectKind kind;
  bool stock = false;
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(ObjectKind::Bitmap) {}
  Surface surface;
  bool dibSection = false;
  bool selected = false;  // a bitmap is in at most one memory context
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(ObjectKind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(ObjectKind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(ObjectKind::Brush) {}
  bool hollow = false;
  COLORREF colour = 0;
};

// The global lock of the drawing seam (recursive: entry points call each other).
std::recursive_mutex& gdiLock();

// Registers an object and returns its new handle (never reused).
HGDIOBJ addObject(std::shared_ptr<GdiObject> object);
// The object of a handle, or null when stale.
std::shared_ptr<GdiObject> findObject(HGDIOBJ handle);
// Removes a handle from the table (the object lives on while referenced).
bool removeObject(HGDIOBJ handle);

template <class T>
std::shared_ptr<T> findAs(HGDIOBJ handle, ObjectKind kind) {
  auto object = findObject(handle);
  if (!object || object->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(object);
}

}  // namespace plat::gfx
