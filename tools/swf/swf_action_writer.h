#pragma once
// Version-3 action lists, record by record.

#include <cstdint>
#include <string>
#include <vector>

namespace swf {

class ActionWriter {
 public:
  ActionWriter& NextFrame();
  ActionWriter& PreviousFrame();
  ActionWriter& Play();
  ActionWriter& Stop();
  ActionWriter& ToggleQuality();
  ActionWriter& StopSounds();
  ActionWriter& GotoFrame(uint16_t frame);
  ActionWriter& GetUrl(const std::string& url, const std::string& target);
  ActionWriter& WaitForFrame(uint16_t frame, uint8_t skip);
  ActionWriter& SetTarget(const std::string& path);
  ActionWriter& GoToLabel(const std::string& label);
  // Any record: codes of 0x80 and above carry the body with a u16 length.
  ActionWriter& Record(uint8_t code, const std::vector<uint8_t>& body = {});
  // The list with its closing 0.
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace swf
