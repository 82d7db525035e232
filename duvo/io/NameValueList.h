#pragma once
// Named values, numbers or texts, read and written as one line of pairs:
// name " = " value ";  " (texts in double quotes).

#include <cstdint>
#include <string>
#include <vector>

#include "duvo/core/xAllocator.h"

class NameValueList {
 public:
  static constexpr int16_t kText = 0;
  static constexpr int16_t kNumber = 1;

  // Index of the first equal name, or -1.
  int Find(const char* name) const;
  // Replaces or appends a text value.
  void SetText(const char* name, const char* value);
  // Replaces or appends a number (its decimal text).
  void SetNumber(const char* name, long number);
  // Reads every pair of the line; the line is modified in place.
  void Parse(char* line);
  // One line with every entry in order.
  xString Format() const;

  int Count() const { return static_cast<int>(names_.size()); }
  // The name at index, or "" outside the list.
  const char* Name(int index) const;
  const char* Text(const char* name, const char* defaultValue) const;
  long Number(const char* name, long defaultValue) const;
  int IsText(const char* name) const;
  // 1 for a number, 0 for a text or an absent name.
  int16_t Kind(const char* name) const;

 private:
  void set(const char* name, const xString& value, int16_t kind);

  xVector<xString> names_;
  xVector<xString> values_;
  xVector<int16_t> kinds_;
};
