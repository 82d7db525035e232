#pragma once
// A canvas on a device context, drawn with GDI. Owns the solid pen, the solid
// brush and the font it made; the device context belongs to the derived
// class (window or memory).

#include "duvo/gfx/xCanvas.h"
#include "plat/gdi.h"

// The device form of a colour: palette-relative, 0x02BBGGRR.
plat::COLORREF xColorToDevice(const xColor& color);

class WinCanvas : public xCanvas {
 public:
  ~WinCanvas() override;
  void SetColor(const xColor* color) override;
  void SetPenWidth(int16_t width) override;
  void SelectFont(const xFontSpec* font) override;
  int16_t GetTextMetrics(int16_t* ascent, int16_t* descent, int16_t* externalLeading) override;
  void FillRect(const xRect* r) override;
  void FrameRect(const xRect* r) override;
  void FillEllipse(const xRect* r) override;
  void FrameEllipse(const xRect* r) override;
  void MoveTo(const xPoint* p) override;
  void LineTo(const xPoint* p) override;
  void DrawText(const char* text) override;
  int16_t TextWidth(const char* text) override;
  plat::HDC GetDC() override { return dc_; }

 protected:
  // Puts the cache back to black, width 0, no font without touching GDI (a
  // fresh device context has the stock objects selected).
  void ClearCachedState();
  // Deletes the pen, brush and font (at destruction of the derived class,
  // after its device context is gone).
  void DeleteObjects();
  // Locks both canvases and stretches srcRect of src onto dstRect of dst.
  static void StretchCopy(xCanvas* dst, const xRect* dstRect, xCanvas* src, const xRect* srcRect);

  plat::HPEN pen_ = nullptr;
  plat::HBRUSH brush_ = nullptr;
  plat::HFONT font_ = nullptr;  // shared (SharedFonts.h): never deleted here
  plat::HDC dc_ = nullptr;
};
