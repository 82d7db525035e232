/*
 * Reads, prints and compares versions of up to four numbers. The fourth may also be unset or a
 * wildcard, and the comparisons treat these two differently. Parse fills the parts straight from
 * text, while Set checks them first.
 */
#include "duvo/media/VersionNumber.h"

#include <cstdio>
#include <cstring>

namespace {

// Decimal digits from p on (its absolute value for a leading sign), capped so
// a long run of digits cannot overflow.
int32_t readNumber(const char* p) {
  if (*p == '-' || *p == '+') ++p;
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    // Capping after each digit keeps the next multiplication by ten well inside 64 bits.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    ++p;
  }
  return static_cast<int32_t>(value);
}

}  // namespace

void VersionNumber::Set(int32_t major, int32_t minor, int32_t build, int32_t revision) {
  bool valid = major >= 0 && minor >= 0 && build >= 0 && revision >= kWildcard;
  // One bad part unsets all four, so no half-valid version is stored.
  if (!valid) major = minor = build = revision = kUnset;
  major_ = major;
  minor_ = minor;
  build_ = build;
  revision_ = revision;
}

// "1.2" gives 1, 2, 0 and no revision. Characters after a part's digits are skipped up to the next
// dot, so "1.2b.3" reads as 1, 2, 3.
void VersionNumber::Parse(const char* text) {
  if (text == nullptr) text = "";
  major_ = readNumber(text);
  minor_ = 0;
  build_ = 0;
  revision_ = kUnset;
  const char* dot = std::strchr(text, '.');
  if (dot == nullptr) return;
  minor_ = readNumber(dot + 1);
  dot = std::strchr(dot + 1, '.');
  if (dot == nullptr) return;
  build_ = readNumber(dot + 1);
  dot = std::strchr(dot + 1, '.');
  if (dot == nullptr) return;
  // The wildcard must be all that is left of the text.
  revision_ = std::strcmp(dot + 1, "*") == 0 ? kWildcard : readNumber(dot + 1);
}

// The text lives in this object and is overwritten by the next call.
const char* VersionNumber::Format() {
  if (major_ == kUnset && minor_ == kUnset && build_ == kUnset && revision_ == kUnset) {
    std::snprintf(text_, sizeof text_, "<None>");
  } else if (major_ >= 0 && minor_ >= 0 && build_ >= 0 && revision_ == kUnset) {
    std::snprintf(text_, sizeof text_, "%d.%d.%d", major_, minor_, build_);
  } else if (major_ >= 0 && minor_ >= 0 && build_ >= 0 && revision_ == kWildcard) {
    std::snprintf(text_, sizeof text_, "%d.%d.%d.*", major_, minor_, build_);
  } else if (major_ >= 0 && minor_ >= 0 && build_ >= 0 && revision_ >= 0) {
    std::snprintf(text_, sizeof text_, "%d.%d.%d.%d", major_, minor_, build_, revision_);
  } else {
    std::snprintf(text_, sizeof text_, "<Invalid>");
  }
  return text_;
}

void VersionNumber::Assign(const VersionNumber& other) {
  major_ = other.major_;
  minor_ = other.minor_;
  build_ = other.build_;
  revision_ = other.revision_;
}

bool VersionNumber::threeParts(const VersionNumber& other) const {
  return (revision_ == kWildcard && other.revision_ != kUnset) ||
         (other.revision_ == kWildcard && revision_ != kUnset);
}

bool VersionNumber::operator==(const VersionNumber& other) const {
  bool first = major_ == other.major_ && minor_ == other.minor_ && build_ == other.build_;
  return threeParts(other) ? first : first && revision_ == other.revision_;
}

bool VersionNumber::operator<(const VersionNumber& other) const {
  if (major_ != other.major_) return major_ < other.major_;
  if (minor_ != other.minor_) return minor_ < other.minor_;
  if (build_ != other.build_) return build_ < other.build_;
  if (threeParts(other)) return false;
  return revision_ < other.revision_;
}
