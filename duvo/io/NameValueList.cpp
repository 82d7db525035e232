/*
 * Keeps named values in three parallel vectors, where one index gives the name, value and kind of
 * an entry. Numbers are held as decimal text too, and the kind decides whether Format puts quotes
 * round the value. Parse cuts a line into strings in place and stores each pair through SetText or
 * SetNumber, which both end in set. Lookups scan from the front through Find, which respects case.
 */
#include "duvo/io/NameValueList.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "duvo/core/xAllocator.h"

namespace {
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }
}  // namespace

int NameValueList::Find(const char* name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

void NameValueList::set(const char* name, const xString& value, int16_t kind) {
  int i = Find(name);
  if (i >= 0) {
    values_[i] = value;  // a raise here keeps the old value
    kinds_[i] = kind;
    return;
  }
  // Everything that can run out of memory happens before the lists change,
  // so a raise leaves them as they were and of one length.
  xString newName(name);
  xString newValue(value);
  names_.reserve(names_.size() + 1);
  values_.reserve(values_.size() + 1);
  kinds_.reserve(kinds_.size() + 1);
  names_.push_back(std::move(newName));
  values_.push_back(std::move(newValue));
  kinds_.push_back(kind);
}

void NameValueList::SetText(const char* name, const char* value) { set(name, value ? value : "", kText); }

void NameValueList::SetNumber(const char* name, long number) { set(name, xToString(number), kNumber); }

void NameValueList::Parse(char* line) {
  char* p = line;
  while (*p) {
    while (*p && !isNameChar(*p)) ++p;
    if (!*p) break;
    char* name = p;
    while (isNameChar(*p)) ++p;
    char* nameEnd = p;
    while (*p && !std::isdigit(static_cast<unsigned char>(*p)) && *p != '+' && *p != '-' && *p != '"') ++p;
    // Read before the name is terminated, since the two places can coincide: in a"x" the quote
    // directly follows the name and the next line overwrites it.
    char start = *p;
    *nameEnd = '\0';
    if (!start) break;
    if (start == '"') {
      char* value = ++p;
      while (*p && *p != '"') ++p;
      // At the end of the line p must stay on the terminator, or the outer loop would read past
      // it.
      bool more = *p != '\0';
      *p = '\0';
      SetText(name, value);
      if (more) ++p;
    } else {
      // The sign is part of value, so x = -12 stores -12.
      char* value = p++;
      while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
      bool more = *p != '\0';
      *p = '\0';
      SetNumber(name, std::atol(value));
      if (more) ++p;
    }
  }
}

xString NameValueList::Format() const {
  xString out;
  for (size_t i = 0; i < names_.size(); ++i) {
    out += names_[i] + " = ";
    out += kinds_[i] == kText ? "\"" + values_[i] + "\"" : values_[i];
    out += ";  ";
  }
  return out;
}

const char* NameValueList::Name(int index) const {
  return index >= 0 && index < Count() ? names_[index].c_str() : "";
}

const char* NameValueList::Text(const char* name, const char* defaultValue) const {
  int i = Find(name);
  return i >= 0 ? values_[i].c_str() : defaultValue;
}

long NameValueList::Number(const char* name, long defaultValue) const {
  int i = Find(name);
  // A text entry is converted too: "12ab" gives 12 and "ab" gives 0, not defaultValue.
  return i >= 0 ? std::atol(values_[i].c_str()) : defaultValue;
}

int NameValueList::IsText(const char* name) const {
  int i = Find(name);
  return i >= 0 && kinds_[i] == kText ? 1 : 0;
}

int16_t NameValueList::Kind(const char* name) const {
  int i = Find(name);
  return i >= 0 ? kinds_[i] : kText;
}
