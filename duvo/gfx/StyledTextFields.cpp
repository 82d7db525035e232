/*
 * Draws text fields for scene items whose last decimal digit picks an operation and whose
 * remainder names a style. Draw finds the matching fields and DrawField acts on the digit: paint
 * straight onto the target, render into a slot of an own canvas, blit such a slot as a mask, or
 * pick a text colour. The slots are shared, so each one records which field rendered into it last,
 * and the blits check that owner. Setters for values the layout depends on drop the wrapped lines,
 * and the next layout wraps again. BuildStyles has to run before anything can be drawn.
 */
#include "duvo/gfx/StyledTextFields.h"

#include <algorithm>
#include <cstring>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMessageBox.h"
#include "duvo/gfx/DirtyRectList.h"
#include "duvo/gfx/FieldStyle.h"
#include "duvo/gfx/WinOffscreenCanvas.h"
#include "duvo/gfx/xRectOps.h"
#include "duvo/io/xFile.h"
#include "duvo/media/xMixer.h"
#include "plat/font.h"
#include "plat/path.h"

namespace {

constexpr size_t kReservedFields = 319;
constexpr uint32_t kPumpLeadMs = 250;
// Text colour inside the slots, drawn over black. It serves as the mask only; the visible colour
// is chosen when the slot is blitted.
constexpr xColor kRenderColor{0xEE, 0xEE, 0xEE};
const char* const kFontCaption = "Failed to Load Fonts";

// Not owned here. The destructor does not reset it, so whoever deletes the object must also set
// this to null.
StyledTextFields* theFields = nullptr;

// Copies the palette in colors but leaves textColor and secondColor alone; those change only when
// a colour is set or selected.
void applyStyle(TextField& f, const FieldStyle& style) {
  f.family = style.family;
  std::copy(std::begin(style.sizes), std::end(style.sizes), f.sizes);
  f.alignment = style.alignment;
  f.spacing = style.spacing;
  f.maxLines = style.maxLines;
  f.maxLength = style.maxLength;
  f.slot = style.slot;
  std::copy(std::begin(style.colors), std::end(style.colors), f.colors);
}

}  // namespace

StyledTextFields* GetStyledTextFields() { return theFields; }
void SetStyledTextFields(StyledTextFields* fields) { theFields = fields; }

StyledTextFields::StyledTextFields() = default;

StyledTextFields::~StyledTextFields() { Unload(); }

// Can be repeated: the font count returns to zero, so a second call removes no font twice.
void StyledTextFields::Unload() {
  fields_.clear();
  for (int k = 0; k < fontCount_; ++k) plat::removeFontResource(fontPaths_[k].c_str());
  fontCount_ = 0;
  // The slots hold plain pointers to the canvas destroyed on the next line, so they are cleared
  // with it, and their owners go back to -1.
  for (TextRenderSlot& s : slots_) s = TextRenderSlot{};
  own_.reset();
}

// Starts with Unload, which also removes the installed fonts, so font files have to be loaded
// after this call.
void StyledTextFields::BuildStyles(int, WinOffscreenCanvas* paletteSource, int) {
  Unload();
  fields_.reserve(kReservedFields);
  for (const FieldStyle& style : kFieldStyles) {
    const int16_t i = AddStyle(style.id);
    applyStyle(fields_[static_cast<size_t>(i)], style);
    // The starting colours are colors[0] for the text and colors[4] for the box.
    SelectTextColor(i, 0);
    SelectSecondColor(i, 0);
  }
  // Slot 1 takes rows 0-300. The loop then gives slot 2 rows 300-400 and so on up to slot 7 with
  // rows 800-900.
  slots_[1].area = xRect(0, 0, kCanvasWidth, 300);
  for (int s = 2; s <= 7; ++s)
    slots_[s].area = xRect(0, static_cast<int16_t>(100 * (s + 1)), kCanvasWidth, static_cast<int16_t>(100 * (s + 2)));
  slots_[0].area = xRect(0, 900, kCanvasWidth, 1000);
  slots_[8].area = xRect(0, 1000, kCanvasWidth, kCanvasHeight);
  own_ = std::make_unique<WinOffscreenCanvas>();
  own_->Create(paletteSource ? paletteSource->PaletteCanvas() : nullptr, kCanvasWidth, kCanvasHeight);
  for (TextRenderSlot& s : slots_) s.canvas = own_.get();
}

// Ids may repeat: FindStyle returns the first match, while Draw handles every match. Adding a
// field can move the vector's storage, so keep the index rather than a pointer from Field.
int16_t StyledTextFields::AddStyle(int16_t id) {
  TextField f;
  f.id = id;
  applyStyle(f, kFieldStyles[0]);
  fields_.push_back(std::move(f));
  return static_cast<int16_t>(fields_.size() - 1);
}

int16_t StyledTextFields::FindStyle(int16_t id) const {
  if (id <= 0) return -1;
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].id == id) return static_cast<int16_t>(i);
  return -1;
}

void StyledTextFields::LoadFontFile(const char* name) {
  // Checked before the search, so a full table never installs a font that Unload could not remove.
  if (fontCount_ < 0 || fontCount_ >= kMaxFontFiles) {
    xThrow(ERR_FONTS);
    return;
  }
  xFileSpec found;
  if (!xFileFindOnPath(name, &found)) {
    xAlertBox(kFontCaption, "Cannot find %s.", name);
    xThrow(ERR_FONTS);
    return;
  }
  const std::string path = plat::toNativePath(found.c_str());
  if (plat::addFontResource(path.c_str()) <= 0) {
    xAlertBox(kFontCaption, "%s",
              "Some required fonts failed to load properly. Try restarting with fewer system fonts or reinstalling "
              "Zantor.");
    xThrow(ERR_FONTS);
    return;
  }
  // Stored only after the install succeeded, and in the native form that was installed, so Unload
  // removes exactly these files.
  fontPaths_[fontCount_++] = path;
}

void StyledTextFields::SetText(int16_t i, const char* text) {
  TextField* f = FieldAt(i);
  if (!f) return;
  f->DropLines();
  if (!text) {
    f->text.clear();
  } else {
    // One place is kept for a terminator: a maximum length of 100 admits 99 characters, and 1 or
    // less admits none.
    const size_t limit = f->maxLength > 1 ? static_cast<size_t>(f->maxLength - 1) : 0;
    f->text.assign(text, strnlen(text, limit));
  }
  // Room for all wrapped lines together, which WrapText checks: 40 characters give 139. The cap
  // keeps the sum within int16_t.
  f->wrapRoom = static_cast<int16_t>(std::min<size_t>(f->text.size() + 99, 0x7FFF));
  f->redraw = 1;
}

// dst needs max + 1 bytes and stays untouched when the index is invalid. The returned pointer
// lasts only until the field's text changes or the fields are rebuilt.
const char* StyledTextFields::GetText(int16_t i, char* dst, int16_t max) const {
  const TextField* f = Field(i);
  if (!f) return "";
  if (dst && max >= 0) {
    const size_t n = std::min(f->text.size(), static_cast<size_t>(max));
    std::memcpy(dst, f->text.data(), n);
    dst[n] = '\0';
  }
  return f->text.c_str();
}

// A change of anything the layout depends on drops the wrapped lines.
#define FIELD_SETTER(member, value) \
  if (TextField* f = FieldAt(i); f && f->member != (value)) { \
    f->member = (value);                                      \
    f->DropLines();                                           \
    f->redraw = 1;                                            \
  }

// As in the other setters made by the macro, an equal value keeps the wrapped lines and an invalid
// index is ignored.
void StyledTextFields::SetFamily(int16_t i, int16_t family) { FIELD_SETTER(family, family) }
int16_t StyledTextFields::GetFamily(int16_t i) const { return Valid(i) ? fields_[static_cast<size_t>(i)].family : 0; }
void StyledTextFields::SetSize(int16_t i, int16_t size) { FIELD_SETTER(sizes[0], size) }
int16_t StyledTextFields::GetSize(int16_t i) const { return Valid(i) ? fields_[static_cast<size_t>(i)].sizes[0] : 0; }
// These are the last two sizes Layout tries. It stops at the first zero, so a zero third size also
// rules out the fourth.
void StyledTextFields::SetFontSize2(int16_t i, int16_t third, int16_t fourth) {
  FIELD_SETTER(sizes[2], third)
  FIELD_SETTER(sizes[3], fourth)
}
int16_t StyledTextFields::GetFontSize2(int16_t i) const {
  return Valid(i) ? fields_[static_cast<size_t>(i)].sizes[2] : 0;
}
void StyledTextFields::SetAlignment(int16_t i, int16_t alignment) { FIELD_SETTER(alignment, alignment) }
void StyledTextFields::SetSpacing(int16_t i, int16_t spacing) { FIELD_SETTER(spacing, spacing) }
void StyledTextFields::SetMaxLines(int16_t i, int16_t lines) { FIELD_SETTER(maxLines, lines) }
void StyledTextFields::SetMaxLength(int16_t i, int16_t length) {
  FIELD_SETTER(maxLength, length)
  if (TextField* f = FieldAt(i); f && length > 0 && f->text.size() > static_cast<size_t>(length - 1)) {
    f->text.resize(static_cast<size_t>(length - 1));
    f->wrapRoom = static_cast<int16_t>(f->text.size() + 99);
  }
}
// Wrapping does not depend on the slot, so the lines stay valid.
void StyledTextFields::SetSlot(int16_t i, int16_t slot) {
  if (TextField* f = FieldAt(i)) f->slot = slot;
}
#undef FIELD_SETTER

void StyledTextFields::SetFirstColor(int16_t i, xColor color) { SetFieldColor(i, 1, color); }
xColor StyledTextFields::GetFirstColor(int16_t i) const {
  return Valid(i) ? fields_[static_cast<size_t>(i)].colors[0] : xColor();
}
// n counts from 1 here but from 0 in the select methods. The colour in use does not follow until
// it is selected again.
void StyledTextFields::SetFieldColor(int16_t i, int n, xColor color) {
  if (TextField* f = FieldAt(i); f && n >= 1 && n <= 8) f->colors[n - 1] = color;
}
// Colour has no effect on wrapping, so only a redraw is requested and the lines are kept.
void StyledTextFields::SetTextColor(int16_t i, xColor color) {
  if (TextField* f = FieldAt(i); f && f->textColor != color) {
    f->textColor = color;
    f->redraw = 1;
  }
}
void StyledTextFields::SetSecondColor(int16_t i, xColor color) {
  if (TextField* f = FieldAt(i); f && f->secondColor != color) {
    f->secondColor = color;
    f->redraw = 1;
  }
}
void StyledTextFields::SelectTextColor(int16_t i, int n) {
  if (TextField* f = FieldAt(i); f && n >= 0 && n <= 3) SetTextColor(i, f->colors[n]);
}
void StyledTextFields::SelectSecondColor(int16_t i, int n) {
  if (TextField* f = FieldAt(i); f && n >= 0 && n <= 3) SetSecondColor(i, f->colors[n + 4]);
}
xColor StyledTextFields::GetTextColor(int16_t i) const {
  return Valid(i) ? fields_[static_cast<size_t>(i)].textColor : xColor();
}
xColor StyledTextFields::GetSecondColor(int16_t i) const {
  return Valid(i) ? fields_[static_cast<size_t>(i)].secondColor : xColor();
}
// The rectangle of the last item drawn for this field, whatever its kind.
xRect StyledTextFields::GetFieldRect(int16_t i) const {
  return Valid(i) ? fields_[static_cast<size_t>(i)].layoutRect : xRect();
}

// Keeps any stored slot inside the array: 12 becomes 8 and -1 becomes 0.
int StyledTextFields::SlotOf(const TextField& f) const { return std::clamp<int>(f.slot, 0, kSlotCount - 1); }

void StyledTextFields::Draw(WinOffscreenCanvas* canvas, const xRect* at, int16_t item, int flags, int32_t) {
  // Item 1234 splits into kind 4 and id 1230, so only ids that are multiples of ten can be
  // reached.
  const int kind = item % 10;
  const int16_t id = static_cast<int16_t>(item - kind);
  if (kind < 0) return;
  for (size_t k = 0; k < fields_.size(); ++k)
    if (fields_[k].id == id) DrawField(static_cast<int16_t>(k), canvas, at, kind, flags & 3);
}

void StyledTextFields::DrawField(int16_t i, WinOffscreenCanvas* canvas, const xRect* at, int kind, int flags) {
  TextField& f = fields_[static_cast<size_t>(i)];
  f.layoutRect = *at;
  switch (kind) {
    case 0:
    case 1: {
      xCanvasState saved;
      canvas->BeginDraw(&saved);
      canvas->ResetState();
      // Filled before the layout, so a field without text still shows its box.
      if (f.secondColor != kNoBoxColor) {
        canvas->SetColor(&f.secondColor);
        canvas->FillRect(&f.layoutRect);
      }
      if (Layout(i, canvas, at, kind == 1)) {
        f.redraw = 0;
        canvas->SetColor(&f.textColor);
        if (f.alignment >= 0 && f.alignment <= 5) DrawLines(canvas, i, at);
      }
      canvas->EndDraw(&saved);
      return;
    }
    case 2:
    case 3:
      RenderIntoSlot(i, at, kind == 3);
      return;
    case 4:
      CachedDraw(i, canvas, at, flags);
      return;
    case 5:
      CachedDrawPart(i, canvas, at);
      return;
    default:
      // Kinds 6-9 draw nothing; they change the colour that later items of the same field are
      // drawn in.
      SelectTextColor(i, kind - 6);
      return;
  }
}

void StyledTextFields::RenderIntoSlot(int16_t i, const xRect* at, bool italic) {
  if (!own_ || !own_->IsCreated()) return;
  TextField& f = fields_[static_cast<size_t>(i)];
  TextRenderSlot& slot = slots_[SlotOf(f)];
  // The rectangle and owner are recorded before drawing; the blits use them to tell whose render
  // this is and where it belongs.
  slot.target = *at;
  slot.owner = i;
  f.lastRenderItalic = italic;
  xRect render = *at;
  // Moves the rectangle to the slot's corner: (50, 20, 250, 80) in slot 2 becomes (0, 300, 200,
  // 360).
  RectMoveToOrigin(&render);
  RectOffset(&render, slot.area.left, slot.area.top);
  slot.render = render;
  // A render taller or wider than its slot is cut at the slot's edge, so it
  // never overwrites the next slot.
  xRect inSlot;
  if (!RectIntersect(render, slot.area, &inSlot)) return;
  // Cleanup sits in a destructor so that every way out of the function runs it. A clip left on the
  // canvas would cut later renders into other slots.
  struct Unlock {
    WinOffscreenCanvas* canvas;
    xCanvasState saved;
    plat::HDC dc;
    ~Unlock() {
      plat::selectClipRect(dc, nullptr);
      canvas->EndDraw(&saved);
    }
  } lock{own_.get(), {}, own_->GetDC()};
  own_->BeginDraw(&lock.saved);
  own_->ResetState();
  const xColor black;
  own_->SetColor(&black);
  // Wipes what the previous owner drew, which would otherwise remain part of the mask.
  own_->FillRect(&inSlot);
  const plat::RECT clip{inSlot.left, inSlot.top, inSlot.right, inSlot.bottom};
  plat::selectClipRect(lock.dc, &clip);
  // A mask carries one colour: the box of a second colour belongs to the
  // direct kinds only.
  if (Layout(i, own_.get(), &render, italic)) {
    f.redraw = 0;
    own_->SetColor(&kRenderColor);
    if (f.alignment >= 0 && f.alignment <= 5) DrawLines(own_.get(), i, &render);
    xRect drawn;
    // Narrows the mask to what DrawLines really covered, caret included, within the slot.
    slot.render = RectIntersect(f.drawnBounds, inSlot, &drawn) ? drawn : xRect();
  } else {
    slot.render = xRect();
  }
}

// Only ownership is checked here, so after a text change a kind 2 or 3 item has to be drawn first
// for the new text to show.
void StyledTextFields::CachedDraw(int16_t i, WinOffscreenCanvas* canvas, const xRect* at, int flags) {
  xMixerIdle(kPumpLeadMs);
  if (!own_) return;
  TextField& f = fields_[static_cast<size_t>(i)];
  TextRenderSlot& slot = slots_[SlotOf(f)];
  // The slot may have been taken by another field since: render this one again.
  if (slot.owner != i) RenderIntoSlot(i, at, f.lastRenderItalic);
  // Still not the owner when the own canvas was never created: there is nothing to blit.
  if (slot.owner != i) return;
  // Built from the rectangle of the render rather than from at, so the source matches what the
  // slot holds.
  xRect src = slot.target;
  RectMoveToOrigin(&src);
  RectOffset(&src, slot.area.left, slot.area.top);
  canvas->MaskFillBlit(at, own_.get(), &src, &slot.render, canvas->NearestColor(f.textColor), flags);
}

void StyledTextFields::CachedDrawPart(int16_t i, WinOffscreenCanvas* canvas, const xRect* at) {
  xMixerIdle(kPumpLeadMs);
  if (!own_) return;
  TextField& f = fields_[static_cast<size_t>(i)];
  TextRenderSlot& slot = slots_[SlotOf(f)];
  // No new render here: at is only a part of the text's rectangle, and wrapping to it would give a
  // different layout.
  if (slot.owner != i) return;
  xRect src = *at;
  // Maps screen to slot: with a render for (50, 20) in slot 2, a part at (100, 40) is read from
  // (50, 320).
  RectOffset(&src, slot.area.left - slot.target.left, slot.area.top - slot.target.top);
  canvas->MaskFillBlit(at, own_.get(), &src, &slot.render, canvas->NearestColor(f.textColor), 0);
}

void StyledTextFields::DrawClipped(WinOffscreenCanvas* canvas, const xRect* at, int16_t item, int flags,
                                   int32_t param, const DirtyRectList* dirty) {
  const int kind = item % 10;
  // The other kinds put nothing on the target but prepare a slot or colour for later items, so
  // they run even when their area is unchanged.
  const bool onlyWhenDirty = kind == 0 || kind == 1 || kind == 4 || kind == 5;
  if (onlyWhenDirty && !dirty->Intersects(*at)) return;
  Draw(canvas, at, item, flags, param);
}

// Kinds 2 and 3 add no area, as they touch only the own canvas. Kinds 6-9 have no area either, but
// mark their fields for redraw.
void StyledTextFields::AddArea(DirtyRectList* list, const xRect* at, int16_t item, int, int32_t) {
  const int kind = item % 10;
  if (kind == 0 || kind == 1 || kind == 4 || kind == 5) {
    list->Add(*at, kItemWasteLimit, kItemMergeDepth);
  } else if (kind >= 6) {
    const int16_t id = static_cast<int16_t>(item - kind);
    for (TextField& f : fields_)
      if (f.id == id) f.redraw = 1;
  }
}

void StyledTextFields::AddChangedArea(DirtyRectList* list, const xRect* at, int16_t item, int flags, int32_t param,
                                      const xRect* oldAt, int16_t oldItem, int oldFlags, int32_t oldParam) {
  if (item != oldItem || flags != oldFlags || !(*at == *oldAt) || param != oldParam) {
    AddArea(list, at, item, 0, 0);
    return;
  }
  for (const TextField& f : fields_)
    if (f.id == item && f.redraw) AddArea(list, at, item, flags, param);
}

void StyledTextFields::Reserved(int32_t) {}
