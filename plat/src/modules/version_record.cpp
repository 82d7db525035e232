/*
 * Decodes a version record in one forward pass and answers queries on the result.
 * parseVersionRecord pulls each field through Cursor, which checks the bytes left before reading,
 * so a record cut short gives nullopt and never a partly filled result. Queries take the first
 * value whose name matches, ignoring case.
 */
#include "modules/version_record.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/ascii_case.h"

namespace plat {
namespace detail {
namespace {

// Keeps at_ <= size_ at all times, so size_ - at_ is the number of bytes left and cannot wrap. A
// read that would pass the end returns false.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool read16(uint16_t& value) {
    if (size_ - at_ < 2) return false;
    value = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool read32(uint32_t& value) {
    uint16_t low = 0, high = 0;
    // Checks all four bytes up front, so neither half can fail below and a refused read moves
    // nothing.
    if (size_ - at_ < 4) return false;
    read16(low);
    read16(high);
    value = low | (static_cast<uint32_t>(high) << 16);
    return true;
  }
  bool readText(std::string& text) {
    uint16_t length = 0;
    // When the text is cut short the length has already been consumed, so the caller must give up
    // rather than retry.
    if (!read16(length) || size_ - at_ < length) return false;
    text.assign(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return true;
  }
  bool skipMagic(const char* magic) {
    // Compares at the start of the data, not at at_, so this has to be the first call.
    if (size_ < 4 || std::memcmp(data_, magic, 4) != 0) return false;
    at_ = 4;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

std::optional<VersionInfo> parseVersionRecord(const uint8_t* data, size_t size) {
  Cursor cursor(data, size);
  VersionInfo info;
  if (!cursor.skipMagic("ZVR1")) return std::nullopt;
  if (!cursor.read32(info.fileVersionMS) || !cursor.read32(info.fileVersionLS) ||
      !cursor.read32(info.productVersionMS) || !cursor.read32(info.productVersionLS))
    return std::nullopt;
  uint16_t translations = 0;
  if (!cursor.read16(translations)) return std::nullopt;
  // The count comes from the data, but each round must read four bytes, so an inflated count ends
  // at the first failed read.
  for (uint16_t i = 0; i < translations; ++i) {
    uint16_t language = 0, codePage = 0;
    if (!cursor.read16(language) || !cursor.read16(codePage)) return std::nullopt;
    info.translations.emplace_back(language, codePage);
  }
  uint16_t values = 0;
  if (!cursor.read16(values)) return std::nullopt;
  for (uint16_t i = 0; i < values; ++i) {
    std::string name, text;
    if (!cursor.readText(name) || !cursor.readText(text)) return std::nullopt;
    info.values.emplace_back(std::move(name), std::move(text));
  }
  // Bytes after the last value are ignored.
  return info;
}

}  // namespace detail

std::optional<std::string_view> VersionInfo::value(std::string_view name) const {
  for (const auto& [key, text] : values)
    if (equalsIgnoringCase(key, name)) return std::string_view(text);
  return std::nullopt;
}

std::optional<std::string_view> VersionInfo::queryValue(std::string_view path) const {
  constexpr std::string_view prefix = "\\StringFileInfo\\";
  // The 10 covers eight hex digits, a backslash and at least one character of the name.
  if (path.size() < prefix.size() + 10 || !equalsIgnoringCase(path.substr(0, prefix.size()), prefix))
    return std::nullopt;
  const std::string_view block = path.substr(prefix.size(), 8);
  if (path[prefix.size() + 8] != '\\') return std::nullopt;
  const std::string_view name = path.substr(prefix.size() + 9);
  for (const auto& [language, codePage] : translations) {
    // Eight digits and the NUL: language 1033 and code page 1200 give "040904b0".
    char expected[9];
    std::snprintf(expected, sizeof expected, "%04x%04x", language, codePage);
    // The block only has to name a listed translation. Values are not kept per language, so every
    // listed block leads to the same text.
    if (equalsIgnoringCase(block, expected)) return value(name);
  }
  return std::nullopt;
}

}  // namespace plat
