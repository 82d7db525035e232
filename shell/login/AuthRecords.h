#pragma once
// The records the shell hands to ZEVauth's entry points, laid out by byte
// offset (little-endian numbers, UTF-16 texts in fixed slots with their
// terminator inside). Texts are converted from and to the system's 8-bit
// code page and cut to fit their slot.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The init record: size 272, the module file name, three time-outs in ms.
std::vector<uint8_t> MakeAuthInitRecord(std::string_view moduleName, uint32_t firstConnectMs, uint32_t retryConnectMs,
                                        uint32_t workerWaitMs);

// The login request: size 648, member name, password, community, new
// password, create flag (1 for a new account). Holds a password: the owner
// wipes it (WipeBytes) when done.
std::vector<uint8_t> MakeAuthLoginRequest(std::string_view member, std::string_view password,
                                          std::string_view community, std::string_view newPassword, bool create);

// The login result: 16 bytes, size field 16, the rest 0.
std::vector<uint8_t> MakeAuthLoginResult();
uint32_t LoginResultUserId(const std::vector<uint8_t>& result);

// Overwrites the bytes with zeros in a way the compiler keeps.
void WipeBytes(std::vector<uint8_t>& bytes);

// The profile record: size 9736, a field mask, 19 UTF-16 slots of 256 units.
class AuthProfileRecord {
 public:
  static constexpr int kFieldCount = 19;
  static constexpr size_t kSlotUnits = 256;
  static constexpr size_t kSize = 9736;

  // Size 9736, mask -1 (every field), every slot empty.
  AuthProfileRecord();

  uint8_t* data() { return bytes_.data(); }
  int32_t Mask() const;
  void SetMask(int32_t mask);
  // The slot's text in the 8-bit code page, read up to its terminator and
  // never past the slot (at most 255 characters even when a slot holds no
  // terminator); empty outside 0..18.
  std::string Field(int index) const;
  // Writes the text, cut to 255 characters, with its terminator; ignored
  // outside 0..18.
  void SetField(int index, std::string_view text);

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace shell
