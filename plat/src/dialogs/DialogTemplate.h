#pragma once
// A dialog template read from its binary form (tools/rc/README.md). Every
// length and count is checked against the bytes there; a template that does
// not fit is refused whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plat/types.h"

namespace plat::detail {

struct DialogItemTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  int id = 0;
  std::string className;
  enum class TitleKind : uint8_t { text = 0, number = 1, name = 2 } titleKind = TitleKind::text;
  std::string title;
  WORD titleNumber = 0;
};

struct DialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  int pointSize = 0;                  // 0: the system font
  int weight = 0;
  bool italic = false;
  BYTE charSet = 1;
  std::string caption;
  std::string face;
  std::string className;
  std::vector<DialogItemTemplate> items;
};

// Refuses more controls than this (a template is small; this bounds the work).
constexpr size_t kMaxDialogItems = 1024;

std::optional<DialogTemplate> parseDialogTemplate(const void* bytes, size_t size);

}  // namespace plat::detail
