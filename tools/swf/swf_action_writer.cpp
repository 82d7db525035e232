/*
 * Builds an action list in one growing byte buffer. The named calls pack their operands, numbers
 * low byte first and strings with a closing zero, and pass them to Record, which appends the
 * record and returns the writer so that calls can be chained. Bytes hands out the finished list.
 */
#include "tools/swf/swf_action_writer.h"

namespace swf {
namespace {
// The closing zero is what separates the two strings that GetUrl puts back to back.
std::vector<uint8_t> Text(const std::string& s) {
  std::vector<uint8_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}
}  // namespace

// A code below 0x80 is written as a single byte and its body is ignored. Otherwise the body must
// fit a 16-bit length.
ActionWriter& ActionWriter::Record(uint8_t code, const std::vector<uint8_t>& body) {
  bytes_.push_back(code);
  if (code >= 0x80) {
    bytes_.push_back(static_cast<uint8_t>(body.size()));
    bytes_.push_back(static_cast<uint8_t>(body.size() >> 8));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
  }
  return *this;
}

ActionWriter& ActionWriter::NextFrame() { return Record(0x04); }
ActionWriter& ActionWriter::PreviousFrame() { return Record(0x05); }
ActionWriter& ActionWriter::Play() { return Record(0x06); }
ActionWriter& ActionWriter::Stop() { return Record(0x07); }
ActionWriter& ActionWriter::ToggleQuality() { return Record(0x08); }
ActionWriter& ActionWriter::StopSounds() { return Record(0x09); }
// Frame 300 is 0x012C, so the record is 81 02 00 2C 01.
ActionWriter& ActionWriter::GotoFrame(uint16_t frame) {
  return Record(0x81, {static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8)});
}
ActionWriter& ActionWriter::GetUrl(const std::string& url, const std::string& target) {
  std::vector<uint8_t> body = Text(url);
  std::vector<uint8_t> t = Text(target);
  body.insert(body.end(), t.begin(), t.end());
  return Record(0x83, body);
}
ActionWriter& ActionWriter::WaitForFrame(uint16_t frame, uint8_t skip) {
  return Record(0x8A, {static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8), skip});
}
ActionWriter& ActionWriter::SetTarget(const std::string& path) { return Record(0x8B, Text(path)); }
ActionWriter& ActionWriter::GoToLabel(const std::string& label) { return Record(0x8C, Text(label)); }

// The end mark goes on a copy, so more records can be added afterwards.
std::vector<uint8_t> ActionWriter::Bytes() const {
  std::vector<uint8_t> out = bytes_;
  out.push_back(0);
  return out;
}

}  // namespace swf
