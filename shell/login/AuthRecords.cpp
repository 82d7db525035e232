/*
 * Builds and reads the fixed-size byte records exchanged with the authentication library. Each
 * record made here starts with its own size, numbers are stored low byte first whatever the
 * machine, and login and profile texts sit in fixed slots of UTF-16 units. Put32, Get32 and
 * PutText do not check offsets, so the layout constants and the index checks in Field and SetField
 * keep them in range.
 */
#include "login/AuthRecords.h"

#include <string.h>

#include <algorithm>
#include <cstring>

#include "core/TextConversions.h"

namespace shell {
namespace {

constexpr size_t kInitSize = 272, kInitNameBytes = 256;
constexpr size_t kLoginSize = 648, kLoginResultSize = 16;
// Each offset is the one before plus its slot: 4 + 64 * 2 = 132, 132 + 128 = 260, 260 + 128 * 2 =
// 516, 516 + 128 = 644, and the 4-byte flag ends at 648, kLoginSize.
constexpr size_t kMemberAt = 4, kPasswordAt = 132, kCommunityAt = 260, kNewPasswordAt = 516, kCreateAt = 644;
constexpr size_t kShortSlotUnits = 64, kCommunityUnits = 128;

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  // 272 is 0x110 and is stored as 10 01 00 00.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// The text into a slot of units UTF-16 units, terminator included.
void PutText(std::vector<uint8_t>& bytes, size_t at, size_t units, std::string_view text) {
  std::u16string wide = ToWideString(text);
  // Longer text is cut without notice to leave room for the terminator: a 64-unit slot holds 63
  // units of text.
  const size_t n = std::min(wide.size(), units - 1);
  for (size_t i = 0; i < n; ++i) {
    bytes[at + 2 * i] = static_cast<uint8_t>(wide[i]);
    bytes[at + 2 * i + 1] = static_cast<uint8_t>(wide[i] >> 8);
  }
  bytes[at + 2 * n] = bytes[at + 2 * n + 1] = 0;
  std::fill(wide.begin(), wide.end(), u'\0');
}

}  // namespace

std::vector<uint8_t> MakeAuthInitRecord(std::string_view moduleName, uint32_t firstConnectMs, uint32_t retryConnectMs,
                                        uint32_t workerWaitMs) {
  std::vector<uint8_t> record(kInitSize, 0);
  Put32(record, 0, kInitSize);
  // At most 255 bytes are copied into the zero-filled record, so the name stays terminated.
  // AuthLibrary::Load reads it back from offset 4.
  std::memcpy(record.data() + 4, moduleName.data(), std::min(moduleName.size(), kInitNameBytes - 1));
  Put32(record, 260, firstConnectMs);
  Put32(record, 264, retryConnectMs);
  Put32(record, 268, workerWaitMs);
  return record;
}

// The result holds both passwords in readable form; WipeBytes clears such a record after use.
std::vector<uint8_t> MakeAuthLoginRequest(std::string_view member, std::string_view password,
                                          std::string_view community, std::string_view newPassword, bool create) {
  std::vector<uint8_t> request(kLoginSize, 0);
  Put32(request, 0, kLoginSize);
  PutText(request, kMemberAt, kShortSlotUnits, member);
  PutText(request, kPasswordAt, kShortSlotUnits, password);
  PutText(request, kCommunityAt, kCommunityUnits, community);
  PutText(request, kNewPasswordAt, kShortSlotUnits, newPassword);
  Put32(request, kCreateAt, create ? 1 : 0);
  return request;
}

std::vector<uint8_t> MakeAuthLoginResult() {
  std::vector<uint8_t> result(kLoginResultSize, 0);
  Put32(result, 0, kLoginResultSize);
  return result;
}

uint32_t LoginResultUserId(const std::vector<uint8_t>& result) {
  // 0 stands for a result too short to hold an id, and is also what a fresh record from
  // MakeAuthLoginResult gives.
  return result.size() >= 8 ? Get32(result, 4) : 0;
}

void WipeBytes(std::vector<uint8_t>& bytes) {
  // explicit_bzero is not optimised away as a plain memset before release could be. The vector
  // keeps its size.
  if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
}

AuthProfileRecord::AuthProfileRecord() : bytes_(kSize, 0) {
  Put32(bytes_, 0, kSize);
  // -1 sets all 32 mask bits.
  SetMask(-1);
}

int32_t AuthProfileRecord::Mask() const { return static_cast<int32_t>(Get32(bytes_, 4)); }

void AuthProfileRecord::SetMask(int32_t mask) { Put32(bytes_, 4, static_cast<uint32_t>(mask)); }

std::string AuthProfileRecord::Field(int index) const {
  if (index < 0 || index >= kFieldCount) return {};
  // Slots are 512 bytes apart after the 8 bytes of size and mask, so field 1 starts at 520.
  const size_t at = 8 + 512 * static_cast<size_t>(index);
  std::u16string wide;
  // A slot the server filled to the brim has no terminator: the text stops
  // at 255 units all the same, so it never runs into the next slot.
  for (size_t i = 0; i + 1 < kSlotUnits; ++i) {
    const char16_t unit = static_cast<char16_t>(bytes_[at + 2 * i] | (bytes_[at + 2 * i + 1] << 8));
    if (unit == 0) break;
    wide.push_back(unit);
  }
  return ToNarrowString(wide);
}

void AuthProfileRecord::SetField(int index, std::string_view text) {
  // An index out of range is ignored without a report, and the mask is not changed by setting a
  // field.
  if (index < 0 || index >= kFieldCount) return;
  PutText(bytes_, 8 + 512 * static_cast<size_t>(index), kSlotUnits, text);
}

}  // namespace shell
