/*
 * Turns a template's bytes into a DialogTemplate in one forward pass: tag, version, header fields,
 * texts, then the controls. The reader's failure flag is sticky, so fields are read without
 * checking each one, and the flag is tested where a value is about to be relied on. A refused
 * input yields nullopt, not a partly filled template.
 */
#include "dialogs/DialogTemplate.h"

#include <cstring>

namespace plat::detail {
namespace {

// Reads little-endian numbers and texts, never past the end; once a read
// fails every later one fails too.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == size_; }
  uint32_t u8() { return take(1) ? data_[at_ - 1] : 0; }
  uint32_t u16() {
    if (!take(2)) return 0;
    return static_cast<uint32_t>(data_[at_ - 2]) | (static_cast<uint32_t>(data_[at_ - 1]) << 8);
  }
  uint32_t u32() {
    // Read in its own statement because the order in which the operands of | are evaluated is not
    // fixed. Bytes 78 56 34 12 give 0x5678, then 0x1234, so 0x12345678.
    const uint32_t low = u16();
    return low | (u16() << 16);
  }
  int i16() { return static_cast<int16_t>(static_cast<uint16_t>(u16())); }
  std::string text() {
    const uint32_t length = u16();
    if (!take(length)) return {};
    return std::string(reinterpret_cast<const char*>(data_ + at_ - length), length);
  }

 private:
  bool take(size_t n) {
    // at_ stays within size_, so the subtraction cannot wrap, whereas at_ + n could.
    if (!ok_ || n > size_ - at_) return ok_ = false;
    at_ += n;
    return true;
  }
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

std::optional<DialogTemplate> parseDialogTemplate(const void* bytes, size_t size) {
  if (!bytes || size < 8 || std::memcmp(bytes, "ZDLG", 4) != 0) return std::nullopt;
  Reader in(static_cast<const uint8_t*>(bytes) + 4, size - 4);
  if (in.u16() != 1) return std::nullopt;
  DialogTemplate t;
  t.extended = (in.u16() & 1) != 0;
  t.style = in.u32();
  t.exStyle = in.u32();
  t.x = in.i16();
  t.y = in.i16();
  t.cx = in.i16();
  t.cy = in.i16();
  t.pointSize = static_cast<int>(in.u16());
  t.weight = static_cast<int>(in.u16());
  t.italic = in.u8() != 0;
  t.charSet = static_cast<BYTE>(in.u8());
  t.caption = in.text();
  t.face = in.text();
  t.className = in.text();
  const uint32_t count = in.u16();
  // Checked before reserve, so a bad count allocates nothing.
  if (!in.ok() || count > kMaxDialogItems || t.pointSize > 72 || t.face.size() > 31) return std::nullopt;
  t.items.reserve(count);
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    DialogItemTemplate item;
    item.style = in.u32();
    item.exStyle = in.u32();
    item.x = in.i16();
    item.y = in.i16();
    item.cx = in.i16();
    item.cy = in.i16();
    item.id = static_cast<int32_t>(in.u32());
    item.className = in.text();
    const uint32_t kind = in.u8();
    // The kind must be in range before it is cast to the enum.
    if (kind > 2 || item.className.empty()) return std::nullopt;
    item.titleKind = static_cast<DialogItemTemplate::TitleKind>(kind);
    if (item.titleKind == DialogItemTemplate::TitleKind::number)
      item.titleNumber = static_cast<WORD>(in.u16());
    else
      item.title = in.text();
    t.items.push_back(std::move(item));
  }
  // Bytes left over refuse the template too.
  if (!in.ok() || !in.atEnd()) return std::nullopt;
  return t;
}

}  // namespace plat::detail
