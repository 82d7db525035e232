#pragma once
// ProfileFields: the shell's one copy of the member's profile: 18 texts by
// field number, the mask of the fields shell.cfg "reqfields" requires, and
// the conversions to and from ZEVauth's profile record. The bit of field n
// in a mask is 1 << n.
//
// Threads: one lock guards it, as the game sign-in thread, the main thread
// (EditProfile) and the game's value queries all reach it.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "login/AuthRecords.h"

namespace shell {

enum ProfileField : int {
  kFieldGender = 0,      // "M" or "F"
  kFieldBirthDate = 1,   // "MM-DD-YYYY"
  kFieldFirstName = 2,
  kFieldLastName = 3,
  kFieldMiddleName = 4,  // the middle word of a three-word name
  kFieldAddress1 = 6,
  kFieldAddress2 = 7,
  kFieldCity = 8,
  kFieldPostalCode = 9,
  kFieldState = 10,      // two-letter code
  kFieldPhone = 11,
  kFieldEmail = 15,
};

inline constexpr int kProfileFieldCount = 18;
inline constexpr int32_t FieldBit(int field) { return int32_t(1) << field; }

using ProfileTexts = std::array<std::string, kProfileFieldCount>;

class ProfileFields {
 public:
  // The mask of a field list ("NAME, EMAIL" ...): words split at commas and
  // blanks (a part in double quotes is one word), compared upper-cased;
  // unknown words add nothing.
  static int32_t ParseFieldList(std::string_view text);

  void SetRequired(std::string_view fieldList);
  int32_t GetRequiredMask() const;
  void SetRequiredMask(int32_t mask);

  // Empty outside 0..17; setting outside is ignored.
  std::string GetField(int number) const;
  void SetField(int number, std::string_view text);
  ProfileTexts GetAll() const;
  void SetAll(const ProfileTexts& texts);

  // Always the empty text (no field is answered by name).
  std::string GetValueByName(std::string_view name) const;

  // Field i := slot i of the record for i = 0..17, whatever the record's mask.
  void FromRecord(const AuthProfileRecord& record);
  // Mask := the fields that are not empty, slot i := field i (at most 255
  // characters) for those. The size field stays the caller's.
  void ToRecord(AuthProfileRecord& record) const;

 private:
  mutable std::mutex lock_;
  ProfileTexts fields_;
  int32_t required_ = 0;
};

// The process's profile.
ProfileFields& TheProfileFields();

}  // namespace shell
