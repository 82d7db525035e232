/*
 * Runs a child window as a canvas: creates it, turns its messages into member calls and manages
 * its palette. The device context exists only between the outermost BeginDraw and the matching
 * EndDraw, so pen, brush and palette are selected afresh each time. WindowProc finds the canvas
 * through a pointer in the window's extra bytes, which WM_CREATE stores and the destructor clears.
 * SetPalette fills table_ and the logical palette, and it can run with or without an open context.
 */
#include "duvo/gfx/WinScreenCanvas.h"

#include <cstdio>
#include <cstring>

#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/GdiObjects.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/gfx/xCanvasHost.h"
#include "plat/cursor.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

constexpr plat::DWORD kScreenWindowStyle = 0x50000004;  // child, visible, and the class-specific bit
// Length of the wait in Create, during which messages are still pumped.
constexpr uint32_t kSettleMs = 500;

// Coordinates are signed 16-bit values: a low word of 0xFFFF means -1, not 65535.
int16_t signedLow(plat::LPARAM v) { return static_cast<int16_t>(plat::loWord(static_cast<uintptr_t>(v))); }
int16_t signedHigh(plat::LPARAM v) { return static_cast<int16_t>(plat::hiWord(static_cast<uintptr_t>(v))); }

}  // namespace

WinScreenCanvas::~WinScreenCanvas() {
  // An open bracket is closed while hwnd_ is still set, because EndDraw needs it to release the
  // device context. Only after that is the palette deleted, when no context has it selected.
  if (lockCount_ > 0) {
    lockCount_ = 1;
    EndDraw(nullptr);
  }
  // The window outlives this object until WM_CLOSE: it must not reach a freed canvas.
  if (hwnd_ && plat::isWindow(hwnd_)) plat::setWindowLongPtr(hwnd_, 0, 0);
  hwnd_ = nullptr;
  xDeleteObject(palette_);
  palette_ = nullptr;
}

void WinScreenCanvas::BeginDraw(xCanvasState* save) {
  if (lockCount_ == 0) {
    dc_ = plat::getDC(hwnd_);
    plat::setBkMode(dc_, plat::TRANSPARENT);
    plat::setTextAlign(dc_, plat::TA_BASELINE | plat::TA_UPDATECP);
    plat::selectObject(dc_, static_cast<plat::HBRUSH>(plat::getStockObject(plat::BLACK_BRUSH)));
    plat::selectObject(dc_, static_cast<plat::HPEN>(plat::getStockObject(plat::BLACK_PEN)));
    // The new context holds none of the earlier selections. If the cache still named the last
    // colour or font, the setters would see no change and leave the stock objects in use.
    ClearCachedState();
    if (palette_) {
      // The 0 asks for the palette as a foreground one; realizing it then maps its entries to the
      // system palette.
      plat::selectPalette(dc_, palette_, 0);
      plat::realizePalette(dc_);
    }
  }
  xCanvas::BeginDraw(save);
}

void WinScreenCanvas::EndDraw(const xCanvasState* restore) {
  // The base call runs first so that anything it restores still finds an open dc_, and so that
  // lockCount_ is current for the test below.
  xCanvas::EndDraw(restore);
  if (lockCount_ == 0 && dc_) {
    plat::releaseDC(hwnd_, dc_);
    dc_ = nullptr;
  }
}

void WinScreenCanvas::CopyTo(const xRect* srcRect, xCanvas* dst, const xRect* dstRect) {
  dst->CopyFrom(dstRect, this, srcRect);
}

void WinScreenCanvas::CopyFrom(const xRect* dstRect, xCanvas* src, const xRect* srcRect) {
  if (src->Kind() & kCanvasWindow) {
    StretchCopy(this, dstRect, src, srcRect);
  } else if (src->Kind() & kCanvasMemory) {
    // Only a memory canvas is asked back: two canvases of no kind would hand
    // the copy to each other for ever.
    src->CopyTo(srcRect, this, dstRect);
  }
}

void WinScreenCanvas::CopyAreasFrom(xCanvas* src, const xRect* areas, int count, int16_t dx, int16_t dy) {
  if (!(src->Kind() & kCanvasMemory) || count <= 0) return xCanvas::CopyAreasFrom(src, areas, count, dx, dy);
  // areas_ is a member so that its storage can be reused from one call to the next.
  areas_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) areas_[i] = plat::RECT{areas[i].left, areas[i].top, areas[i].right, areas[i].bottom};
  // One bracket around both canvases covers all rectangles, so the window's context is fetched at
  // most once for the whole list.
  src->BeginDraw(nullptr);
  BeginDraw(nullptr);
  plat::bitBltAreas(dc_, dx, dy, src->GetDC(), areas_.data(), areas_.size());
  EndDraw(nullptr);
  src->EndDraw(nullptr);
  // Outside a caller's bracket, as after a single copy (WinCanvas::StretchCopy).
  if (lockCount_ == 0) xCanvasFlush();
}

void WinScreenCanvas::Create(const char* className) {
  kind_ = kCanvasWindow;
  const xCanvasHost& host = xGetCanvasHost();
  char name[64];
  if (className && className[0]) {
    // Longer class names are cut to 63 characters and a terminator.
    std::snprintf(name, sizeof name, "%s", className);
  } else {
    std::snprintf(name, sizeof name, "Duvo Generic %d",
                  static_cast<int>(reinterpret_cast<intptr_t>(host.instance)));
  }
  plat::WindowClass wc;
  wc.style = plat::CS_PARENTDC;
  wc.windowProc = &WinScreenCanvas::WindowProc;
  wc.windowExtraBytes = 4;
  wc.instance = host.instance;
  wc.cursor = plat::loadCursor(nullptr, plat::IDC_ARROW);
  wc.background = static_cast<plat::HBRUSH>(plat::getStockObject(plat::BLACK_BRUSH));
  wc.className = name;
  if (!plat::registerClass(wc)) {
    xThrow(ERR_NO_RESOURCES);
    return;
  }
  // The last argument reaches WindowProc in WM_CREATE, which arrives before createWindow returns.
  // Handlers can therefore run while hwnd_ is still null, and OnSize works with the handle it is
  // given.
  hwnd_ = plat::createWindow(0, name, name, kScreenWindowStyle, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT,
                             plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, host.parent, nullptr, host.instance, this);
  if (!hwnd_) {
    xThrow(ERR_NO_RESOURCES);
    return;
  }
  // The bracket gives SetPalette an open dc_, so the new palette is selected and realized at once.
  BeginDraw(nullptr);
  SetPalette(xDefaultPalette());
  xCanvasFlush();
  EndDraw(nullptr);
  // At -10, -10 with a size of 10 by 10 the window lies wholly outside the parent's client area
  // and stays unseen during the wait.
  plat::setWindowPos(hwnd_, nullptr, -10, -10, 10, 10, plat::SWP_NOZORDER);
  // Let the shell settle around the new window before it takes its place.
  const uint32_t start = xGetMilliseconds();
  while (xGetMilliseconds() - start < kSettleMs) xCanvasHostPumpOnce();
  // bounds_ is not set here: the size change leads to WM_SIZE, and OnSize reads the client area.
  plat::setWindowPos(hwnd_, nullptr, host.left, host.top, host.right - host.left, host.bottom - host.top,
                     plat::SWP_NOZORDER);
  plat::updateWindow(hwnd_);
  xCanvasFlush();
}

// rgbTable holds 256 entries of three bytes, red, green, blue. Its first and last ten entries do
// not reach the palette, because the system's static colours take those places.
void WinScreenCanvas::SetPalette(const uint8_t* rgbTable) {
  std::memcpy(table_, rgbTable, kPaletteRecordBytes);
  // The old palette has to leave the device context before it is deleted.
  if (dc_) plat::selectPalette(dc_, static_cast<plat::HPALETTE>(plat::getStockObject(plat::DEFAULT_PALETTE)), 0);
  xDeleteObject(palette_);
  palette_ = nullptr;

  plat::LOGPALETTE logical;
  logical.palVersion = 0x300;
  logical.palNumEntries = 256;
  plat::PALETTEENTRY statics[20];
  plat::getPaletteEntries(static_cast<plat::HPALETTE>(plat::getStockObject(plat::DEFAULT_PALETTE)), 0, 20, statics);
  for (int i = 0; i < 20; ++i) {
    // The 20 static colours sit at both ends of the palette: i 0 to 9 keep their index, and i 10
    // to 19 become 246 to 255. They are written to table_ as well, so it shows the colours really
    // used there.
    int index = i < 10 ? i : 236 + i;
    logical.palPalEntry[index] = statics[i];
    logical.palPalEntry[index].peFlags = 0;
    table_[index * 3] = statics[i].peRed;
    table_[index * 3 + 1] = statics[i].peGreen;
    table_[index * 3 + 2] = statics[i].peBlue;
  }
  for (int i = 10; i < 246; ++i) {
    plat::PALETTEENTRY& e = logical.palPalEntry[i];
    e.peRed = rgbTable[i * 3];
    e.peGreen = rgbTable[i * 3 + 1];
    e.peBlue = rgbTable[i * 3 + 2];
    // The flag gives the entry a slot of its own in the system palette instead of merging it with
    // an equal colour already there.
    e.peFlags = plat::PC_NOCOLLAPSE;
    // A game colour must never coincide with a static one. Inverted once, however
    // many of the caller's entries 246-255 it equals: two equal entries must not
    // cancel each other.
    for (int j = 246; j < 256; ++j) {
      if (std::memcmp(rgbTable + i * 3, rgbTable + j * 3, 3) == 0) {
        // Flipping the lowest bit shifts blue by one step, so 200 becomes 201 and 201 becomes 200.
        // Only the logical palette gets the changed value; table_ keeps the caller's.
        e.peBlue ^= 1;
        break;
      }
    }
  }
  palette_ = xCreatePalette(&logical);
  // On failure dc_ is left with the default palette, and the null palette_ makes BeginDraw and
  // OnQueryNewPalette skip theirs.
  if (!palette_) return;
  if (dc_) plat::selectPalette(dc_, palette_, 0);
  if (!paletteForced_) {
    // Changing one entry and back makes the system map the whole palette anew.
    plat::PALETTEENTRY e = logical.palPalEntry[10];
    e.peRed ^= 1;
    plat::setPaletteEntries(palette_, 10, 1, &e);
    if (dc_) plat::realizePalette(dc_);
    plat::setPaletteEntries(palette_, 10, 1, &logical.palPalEntry[10]);
    paletteForced_ = 1;
  }
  // This is also needed after the forced change, since entry 10 has just been put back and must be
  // mapped again.
  if (dc_) plat::realizePalette(dc_);
  xCanvasFlush();
}

void WinScreenCanvas::OnActivate(bool) {}

void WinScreenCanvas::OnPaintRect(const xRect*) {}

plat::LRESULT WinScreenCanvas::DefaultWindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                                 plat::LPARAM lParam) {
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

// The size in the message is ignored in favour of the client rectangle.
void WinScreenCanvas::OnSize(plat::HWND hwnd, int, int, int) {
  plat::RECT client;
  plat::getClientRect(hwnd, &client);
  bounds_ = xRect(static_cast<int16_t>(client.left), static_cast<int16_t>(client.top),
                  static_cast<int16_t>(client.right), static_cast<int16_t>(client.bottom));
}

void WinScreenCanvas::OnClose(plat::HWND hwnd) {
  // Destroying the window delivers WM_DESTROY before this call returns, so OnDestroy has already
  // cleared hwnd_ when the quit message is posted.
  plat::destroyWindow(hwnd);
  plat::postQuitMessage(0);
}

void WinScreenCanvas::OnDestroy(plat::HWND) { hwnd_ = nullptr; }

// Returning 1 reports the background as erased, so Windows does not paint the class's black brush
// before each repaint.
int WinScreenCanvas::OnEraseBackground(plat::HWND, plat::HDC) { return 1; }

// Windows sends state 0 for deactivation, 1 for activation and 2 for activation by a mouse click;
// the last two both become true.
void WinScreenCanvas::OnActivateMessage(plat::HWND, int state, plat::LPARAM, int) { OnActivate(state != 0); }

// beginPaint marks the area as valid, without which WM_PAINT would keep coming. The rectangle is
// copied and the paint bracket closed before OnPaintRect runs, so that method does not draw
// through the paint context.
void WinScreenCanvas::OnPaint(plat::HWND hwnd) {
  plat::PAINTSTRUCT ps;
  plat::beginPaint(hwnd, &ps);
  xRect invalid(static_cast<int16_t>(ps.paint.left), static_cast<int16_t>(ps.paint.top),
                static_cast<int16_t>(ps.paint.right), static_cast<int16_t>(ps.paint.bottom));
  plat::endPaint(hwnd, &ps);
  OnPaintRect(&invalid);
}

int16_t WinScreenCanvas::OnQueryNewPalette(plat::HWND) {
  // Outside a drawing bracket dc_ is null, so the answer is 0 and the palette is realized at the
  // next outermost BeginDraw.
  if (!dc_ || !palette_) return 0;
  plat::selectPalette(dc_, palette_, 0);
  plat::realizePalette(dc_);
  return 1;
}

plat::LRESULT WinScreenCanvas::WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                          plat::LPARAM lParam) {
  if (message == plat::WM_CREATE) {
    auto* create = reinterpret_cast<const plat::CREATESTRUCT*>(lParam);
    plat::setWindowLongPtr(hwnd, 0, reinterpret_cast<plat::LONG_PTR>(create->createParams));
  }
  auto* canvas = reinterpret_cast<WinScreenCanvas*>(plat::getWindowLongPtr(hwnd, 0));
  // The pointer is null for messages that arrive before WM_CREATE and again once the canvas has
  // been destroyed; the window then gets default handling.
  if (!canvas) return plat::defWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case plat::WM_DESTROY:
      canvas->OnDestroy(hwnd);
      return 0;
    case plat::WM_SIZE:
      canvas->OnSize(hwnd, static_cast<int>(wParam), signedLow(lParam), signedHigh(lParam));
      return 0;
    case plat::WM_ACTIVATE:
      canvas->OnActivateMessage(hwnd, plat::loWord(wParam), lParam, plat::hiWord(wParam));
      return 0;
    case plat::WM_PAINT:
      canvas->OnPaint(hwnd);
      return 0;
    case plat::WM_CLOSE:
      canvas->OnClose(hwnd);
      return 0;
    case plat::WM_ERASEBKGND:
      return canvas->OnEraseBackground(hwnd, reinterpret_cast<plat::HDC>(wParam));
    case plat::WM_MOUSEMOVE:
      xMouseEvent(3, xPoint(signedLow(lParam), signedHigh(lParam)));
      return 0;
    case plat::WM_LBUTTONDOWN:
      xMouseEvent(1, xPoint(signedLow(lParam), signedHigh(lParam)));
      return 0;
    case plat::WM_LBUTTONUP:
      xMouseEvent(2, xPoint(signedLow(lParam), signedHigh(lParam)));
      return 0;
    case plat::WM_QUERYNEWPALETTE:
      return canvas->OnQueryNewPalette(hwnd);
    default:
      break;
  }
  // The range covers the left double click and the right and middle button messages, which end
  // here without reaching xMouseEvent or the default handler.
  if (message >= plat::WM_LBUTTONDBLCLK && message <= plat::WM_MBUTTONDBLCLK) return 0;
  return canvas->DefaultWindowProc(hwnd, message, wParam, lParam);
}
