/*
 * Wraps the GDI calls that create and delete drawing objects. Both checks run on every creation,
 * the host's test before the GDI call and the null test after it, so a caller that gets a handle
 * back need not test it again.
 */
#include "duvo/gfx/GdiObjects.h"

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/xCanvasHost.h"
#include "plat/font.h"

namespace {

void checkResources() {
  const xCanvasHost& host = xGetCanvasHost();
  // The test is an optional callback: with none set, creation goes straight on to GDI.
  if (host.lowResources && host.lowResources()) xThrow(ERR_NO_RESOURCES);
}

template <class Handle>
Handle made(Handle handle) {
  if (!handle) xThrow(ERR_NO_RESOURCES);
  return handle;
}

}  // namespace

plat::HBRUSH xCreateSolidBrush(plat::COLORREF colour) {
  checkResources();
  return made(plat::createSolidBrush(colour));
}

plat::HPEN xCreatePen(int width, plat::COLORREF colour) {
  checkResources();
  return made(plat::createPen(plat::PS_SOLID, width, colour));
}

plat::HPALETTE xCreatePalette(const plat::LOGPALETTE* palette) {
  checkResources();
  return made(plat::createPalette(palette));
}

plat::HFONT xCreateFont(int height, bool italic, const char* face) {
  checkResources();
  // Weight 200, TrueType output, proof quality: the game's text is monochrome on 8-bit surfaces.
  return made(plat::createFont(height, 0, 0, 0, 200, italic ? 1 : 0, 0, 0, plat::ANSI_CHARSET, plat::OUT_TT_PRECIS,
                               plat::CLIP_TT_ALWAYS, plat::PROOF_QUALITY, plat::DEFAULT_PITCH, face));
}

void xDeleteObject(plat::HGDIOBJ object) {
  if (object) plat::deleteObject(object);
}
