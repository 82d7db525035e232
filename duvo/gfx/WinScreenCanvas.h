#pragma once
// The game's one child window inside the shell's window, and the owner of
// the 256-colour logical palette every memory canvas copies. Its device
// context exists only while it is locked. Mouse messages go to xMouseEvent;
// painting ends in the OnPaintRect hook, empty here.

#include <cstdint>
#include <vector>

#include "duvo/gfx/DefaultPalette.h"
#include "duvo/gfx/WinCanvas.h"
#include "plat/gdi.h"

class WinScreenCanvas : public WinCanvas {
 public:
  WinScreenCanvas() = default;
  // Unlocks a locked canvas, detaches the window from this object and deletes the palette.
  ~WinScreenCanvas() override;

  void BeginDraw(xCanvasState* save) override;
  void EndDraw(const xCanvasState* restore) override;
  void CopyTo(const xRect* srcRect, xCanvas* dst, const xRect* dstRect) override;
  void CopyFrom(const xRect* dstRect, xCanvas* src, const xRect* srcRect) override;
  // From a memory canvas in one call, so that the areas reach the screen
  // together, each pixel written once into the window and what it shows.
  void CopyAreasFrom(xCanvas* src, const xRect* areas, int count, int16_t dx, int16_t dy) override;

  // Registers the class (null: "Duvo Generic %d"), makes the window under the
  // host's parent, installs the built-in palette and moves the window to the
  // host's rectangle. Raises ERR_NO_RESOURCES.
  virtual void Create(const char* className);
  // A 768-byte RGB table followed by a 16-bit word.
  virtual void SetPalette(const uint8_t* rgbTable);
  virtual void OnActivate(bool active);
  virtual void OnPaintRect(const xRect* rect);
  virtual plat::LRESULT DefaultWindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                          plat::LPARAM lParam);
  virtual void OnSize(plat::HWND hwnd, int type, int width, int height);
  virtual void OnClose(plat::HWND hwnd);
  virtual void OnDestroy(plat::HWND hwnd);
  virtual int OnEraseBackground(plat::HWND hwnd, plat::HDC hdc);
  virtual void OnActivateMessage(plat::HWND hwnd, int state, plat::LPARAM other, int minimized);
  virtual void OnPaint(plat::HWND hwnd);
  virtual int16_t OnQueryNewPalette(plat::HWND hwnd);

  // The window procedure of the class (exported by name from the library).
  static plat::LRESULT WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

  plat::HWND Window() const { return hwnd_; }
  // The table as set (static colours at 0-9 and 246-255, the caller's elsewhere).
  const uint8_t* PaletteTable() const { return table_; }
  plat::HPALETTE Palette() const { return palette_; }

 private:
  plat::HWND hwnd_ = nullptr;
  uint8_t table_[kPaletteRecordBytes] = {};
  plat::HPALETTE palette_ = nullptr;
  int16_t paletteForced_ = 0;
  std::vector<plat::RECT> areas_;  // CopyAreasFrom's, kept from frame to frame
};
