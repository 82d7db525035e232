/*
 * Serializes a DialogTemplate into a flat little-endian byte string: the dialog's own fields, a
 * control count, then the controls one after another. Nothing is aligned or tagged, so a reader
 * must take the fields in exactly this order, and texts carry a 16-bit length instead of a
 * terminator.
 */
#include "DialogWriter.h"

namespace zevrc {
namespace {

class Bytes {
 public:
  // Keeps the low 8 bits only, so u16 can pass its value unmasked: 0x1234 goes out as 34 12.
  void u8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v);
    u16(v >> 16);
  }
  void text(const std::string& s) {
    u16(static_cast<uint32_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  // Empties the buffer, so it has to be the last call.
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> writeDialogTemplate(const DialogTemplate& dialog) {
  Bytes b;
  for (char c : {'Z', 'D', 'L', 'G'}) b.u8(static_cast<uint8_t>(c));
  b.u16(1);
  b.u16(dialog.extended ? 1 : 0);
  b.u32(dialog.style);
  b.u32(dialog.exStyle);
  for (int16_t v : {dialog.x, dialog.y, dialog.cx, dialog.cy}) b.u16(static_cast<uint16_t>(v));
  b.u16(dialog.pointSize);
  b.u16(dialog.weight);
  b.u8(dialog.italic);
  b.u8(dialog.charSet);
  b.text(dialog.caption);
  b.text(dialog.face);
  b.text(dialog.className);
  b.u16(static_cast<uint32_t>(dialog.controls.size()));
  for (const DialogControl& c : dialog.controls) {
    b.u32(c.style);
    b.u32(c.exStyle);
    for (int16_t v : {c.x, c.y, c.cx, c.cy}) b.u16(static_cast<uint16_t>(v));
    b.u32(static_cast<uint32_t>(c.id));
    b.text(c.className);
    // The kind goes first because it tells the reader whether a 16-bit number or a text follows.
    b.u8(static_cast<uint8_t>(c.titleKind));
    if (c.titleKind == DialogControl::TitleKind::number)
      b.u16(c.titleNumber);
    else
      b.text(c.title);
  }
  return b.take();
}

}  // namespace zevrc
