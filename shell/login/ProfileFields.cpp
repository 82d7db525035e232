/*
 * Keeps the member's profile texts and the required-field mask behind one lock, and converts them
 * to and from the service's record. The accessors copy under the lock, so callers never hold a
 * reference into the shared texts. The record conversions work on a local copy and reach the
 * shared one through GetAll and SetAll.
 */
#include "login/ProfileFields.h"

#include <algorithm>

#include "core/CommandLine.h"
#include "core/TextConversions.h"

namespace shell {
namespace {

struct FieldWord {
  const char* word;
  int32_t mask;
};

constexpr FieldWord kFieldWords[] = {
    {"NAME", 0x000C},   {"FIRSTNAME", 0x0004}, {"LASTNAME", 0x0008}, {"PHONE", 0x0800},
    {"GENDER", 0x0001}, {"BIRTHDATE", 0x0002}, {"ADDRESS", 0x0740},  {"ADDRESS1", 0x0040},
    {"CITY", 0x0100},   {"STATE", 0x0400},     {"POSTALCODE", 0x0200}, {"EMAIL", 0x8000},
};

}  // namespace

int32_t ProfileFields::ParseFieldList(std::string_view text) {
  std::string words(text);
  // The splitter is given blanks only: "name,email" becomes two words and yields 0x800C.
  std::replace(words.begin(), words.end(), ',', ' ');
  int32_t mask = 0;
  for (std::string word : SplitCommandLineWords(words)) {
    MakeUpper(word);
    for (const FieldWord& entry : kFieldWords)
      if (word == entry.word) mask |= entry.mask;
  }
  return mask;
}

void ProfileFields::SetRequired(std::string_view fieldList) { SetRequiredMask(ParseFieldList(fieldList)); }

int32_t ProfileFields::GetRequiredMask() const {
  std::lock_guard guard(lock_);
  return required_;
}

void ProfileFields::SetRequiredMask(int32_t mask) {
  std::lock_guard guard(lock_);
  required_ = mask;
}

std::string ProfileFields::GetField(int number) const {
  if (number < 0 || number >= kProfileFieldCount) return {};
  std::lock_guard guard(lock_);
  return fields_[static_cast<size_t>(number)];
}

void ProfileFields::SetField(int number, std::string_view text) {
  if (number < 0 || number >= kProfileFieldCount) return;
  std::lock_guard guard(lock_);
  fields_[static_cast<size_t>(number)] = std::string(text);
}

ProfileTexts ProfileFields::GetAll() const {
  std::lock_guard guard(lock_);
  return fields_;
}

void ProfileFields::SetAll(const ProfileTexts& texts) {
  std::lock_guard guard(lock_);
  fields_ = texts;
}

std::string ProfileFields::GetValueByName(std::string_view) const { return {}; }

void ProfileFields::FromRecord(const AuthProfileRecord& record) {
  // Built without the lock, which SetAll takes itself; the mutex is not recursive, so holding it
  // here would deadlock. Readers see either the old profile or the whole new one.
  ProfileTexts texts;
  for (int i = 0; i < kProfileFieldCount; ++i) texts[static_cast<size_t>(i)] = record.Field(i);
  SetAll(texts);
}

void ProfileFields::ToRecord(AuthProfileRecord& record) const {
  const ProfileTexts texts = GetAll();
  int32_t mask = 0;
  for (int i = 0; i < kProfileFieldCount; ++i) {
    const std::string& text = texts[static_cast<size_t>(i)];
    // An empty field gets no mask bit and its slot stays as the caller left it. First name and
    // e-mail alone give 0x8004.
    if (text.empty()) continue;
    mask |= FieldBit(i);
    record.SetField(i, text);
  }
  record.SetMask(mask);
}

ProfileFields& TheProfileFields() {
  // Built on first use; the language makes that initialization thread-safe.
  static ProfileFields fields;
  return fields;
}

}  // namespace shell
