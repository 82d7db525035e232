#pragma once
// The one drawable that draws all text of the game's screens: one field per
// record of the built-in style table, drawn through scene items numbered
// style id + kind. Kinds: 0 direct, 1 direct italic, 2 render into the
// field's slot of the own canvas, 3 the same italic, 4 the slot's render
// blitted as a mask in the text colour, 5 the part of that render under the
// item, 6-9 select text colour 1-4. Text is word-wrapped, shortened with
// "..." when it does not fit, balanced by narrowing and may carry a caret
// mark (character 127). Game thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "duvo/core/xColor.h"
#include "duvo/core/xRect.h"
#include "duvo/gfx/TextField.h"
#include "duvo/gfx/xDrawable.h"

class SpriteScene;
class WinOffscreenCanvas;
class xCanvas;

struct TextRenderSlot {
  WinOffscreenCanvas* canvas = nullptr;
  xRect target;  // where the text was last rendered for
  xRect render;  // the drawn part inside the own canvas
  xRect area;    // the slot's area in the own canvas
  int16_t owner = -1;
};

class StyledTextFields : public xDrawable {
 public:
  static constexpr int kSlotCount = 9;
  static constexpr int kMaxFontFiles = 10;
  static constexpr int16_t kCanvasWidth = 600;
  // Slots 1-7 fill 900 rows; slots 0 and 8 have bands of their own below
  // them, so no slot's render overwrites another's.
  static constexpr int16_t kCanvasHeight = 1100;

  StyledTextFields();
  ~StyledTextFields() override;

  void Unload() override;
  void Draw(WinOffscreenCanvas* canvas, const xRect* at, int16_t item, int flags, int32_t param) override;
  void DrawClipped(WinOffscreenCanvas* canvas, const xRect* at, int16_t item, int flags, int32_t param,
                   const DirtyRectList* dirty) override;
  void AddArea(DirtyRectList* list, const xRect* at, int16_t item, int flags, int32_t param) override;
  void AddChangedArea(DirtyRectList* list, const xRect* at, int16_t item, int flags, int32_t param,
                      const xRect* oldAt, int16_t oldItem, int oldFlags, int32_t oldParam) override;
  void Reserved(int32_t value) override;
  // Makes every field of the table and the own canvas (its palette canvas is
  // paletteSource's).
  virtual void BuildStyles(int ignored, WinOffscreenCanvas* paletteSource, int ignored2);

  // A field with the default record's values; returns its index.
  int16_t AddStyle(int16_t id);
  // The index of the first field with the id, or -1.
  int16_t FindStyle(int16_t id) const;
  // Finds the file on the search path and installs it; raises ERR_FONTS after
  // telling the player (no box for an eleventh file).
  void LoadFontFile(const char* name);
  // Up to maximum length - 1 characters; null empties the field.
  void SetText(int16_t i, const char* text);
  // The text; dst (when given) receives at most max characters and a terminator.
  const char* GetText(int16_t i, char* dst, int16_t max) const;

  void SetFamily(int16_t i, int16_t family);
  int16_t GetFamily(int16_t i) const;
  void SetSize(int16_t i, int16_t size);
  int16_t GetSize(int16_t i) const;
  void SetFontSize2(int16_t i, int16_t third, int16_t fourth);
  int16_t GetFontSize2(int16_t i) const;
  void SetAlignment(int16_t i, int16_t alignment);
  void SetSpacing(int16_t i, int16_t spacing);
  void SetMaxLines(int16_t i, int16_t lines);
  void SetMaxLength(int16_t i, int16_t length);
  void SetSlot(int16_t i, int16_t slot);
  void SetFirstColor(int16_t i, xColor color);
  xColor GetFirstColor(int16_t i) const;
  // Colours 2-8.
  void SetFieldColor(int16_t i, int n, xColor color);
  void SetTextColor(int16_t i, xColor color);
  void SetSecondColor(int16_t i, xColor color);
  // Text colour := colour n + 1, n = 0-3; second colour := colour n + 5.
  void SelectTextColor(int16_t i, int n);
  void SelectSecondColor(int16_t i, int n);
  xColor GetTextColor(int16_t i) const;
  xColor GetSecondColor(int16_t i) const;
  xRect GetFieldRect(int16_t i) const;

  void SetScene(SpriteScene* scene) { scene_ = scene; }
  int16_t FieldCount() const { return static_cast<int16_t>(fields_.size()); }
  const TextField* Field(int16_t i) const { return Valid(i) ? &fields_[static_cast<size_t>(i)] : nullptr; }
  const TextRenderSlot& Slot(int s) const { return slots_[s]; }
  WinOffscreenCanvas* OwnCanvas() const { return own_.get(); }
  int FontFileCount() const { return fontCount_; }

  // Lays the field out for rect on canvas (the font is left selected); 1
  // when its text bounds are not empty.
  int16_t Layout(int16_t i, xCanvas* canvas, const xRect* rect, bool italic);
  // Wraps into lines with up to three narrowed tries of balancing; false
  // when the text did not fit.
  bool WrapText(int16_t i, xCanvas* canvas, const xRect* rect);
  void DrawLines(xCanvas* canvas, int16_t i, const xRect* rect);

 private:
  struct Metrics {
    int lineHeight = 0, ascent = 0, descent = 0, leading = 0;
  };
  bool Valid(int16_t i) const { return i >= 0 && i < static_cast<int16_t>(fields_.size()); }
  TextField* FieldAt(int16_t i) { return Valid(i) ? &fields_[static_cast<size_t>(i)] : nullptr; }
  Metrics LineMetrics(xCanvas* canvas, const TextField& f) const;
  int SlotOf(const TextField& f) const;
  void DrawField(int16_t i, WinOffscreenCanvas* canvas, const xRect* at, int kind, int flags);
  void RenderIntoSlot(int16_t i, const xRect* at, bool italic);
  void CachedDraw(int16_t i, WinOffscreenCanvas* canvas, const xRect* at, int flags);
  void CachedDrawPart(int16_t i, WinOffscreenCanvas* canvas, const xRect* at);

  TextRenderSlot slots_[kSlotCount];
  SpriteScene* scene_ = nullptr;
  std::unique_ptr<WinOffscreenCanvas> own_;
  std::vector<TextField> fields_;
  int fontCount_ = 0;
  std::string fontPaths_[kMaxFontFiles];
};

// The object the master picture layer made (null before).
StyledTextFields* GetStyledTextFields();
void SetStyledTextFields(StyledTextFields* fields);
