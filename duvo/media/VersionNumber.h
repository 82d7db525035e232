#pragma once
// A four-part version (major.minor.build.revision) with parsing, formatting
// and a comparison that knows a wildcard revision. -1 is unset; a revision
// of -2 is the wildcard "*".

#include <cstdint>

class VersionNumber {
 public:
  static constexpr int32_t kUnset = -1;
  static constexpr int32_t kWildcard = -2;

  VersionNumber() = default;
  VersionNumber(int32_t major, int32_t minor, int32_t build, int32_t revision) { Set(major, minor, build, revision); }

  // Stores the parts when they make a valid version, else the unset value.
  void Set(int32_t major, int32_t minor, int32_t build, int32_t revision);
  // Reads "a", "a.b", "a.b.c", "a.b.c.d" or "a.b.c.*"; missing parts as documented.
  void Parse(const char* text);
  // "<None>", "a.b.c", "a.b.c.*", "a.b.c.d" or "<Invalid>", in this object's buffer.
  const char* Format();
  void Assign(const VersionNumber& other);

  int32_t Major() const { return major_; }
  int32_t Minor() const { return minor_; }
  int32_t Build() const { return build_; }
  int32_t Revision() const { return revision_; }

  // A wildcard revision against a set one compares only the first three parts.
  bool operator==(const VersionNumber& other) const;
  bool operator<(const VersionNumber& other) const;
  bool operator!=(const VersionNumber& other) const { return !(*this == other); }
  bool operator<=(const VersionNumber& other) const { return *this < other || *this == other; }
  bool operator>(const VersionNumber& other) const { return !(*this <= other); }
  bool operator>=(const VersionNumber& other) const { return !(*this < other); }

 private:
  bool threeParts(const VersionNumber& other) const;

  int32_t major_ = kUnset;
  int32_t minor_ = kUnset;
  int32_t build_ = kUnset;
  int32_t revision_ = kUnset;
  char text_[100] = {};
};
