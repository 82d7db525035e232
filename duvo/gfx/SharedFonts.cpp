#include "duvo/gfx/SharedFonts.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "duvo/gfx/GdiObjects.h"

namespace {

using Key = std::tuple<int, bool, std::string>;

// A game asks for a few dozen fonts at most; a table past this is emptied
// first, so a stream of odd sizes cannot grow it without end.
constexpr size_t kMaxFonts = 128;

std::mutex& lock() {
  static std::mutex m;
  return m;
}

std::map<Key, plat::HFONT>& fonts() {
  static std::map<Key, plat::HFONT> table;
  return table;
}

void clearLocked() {
  for (const auto& [key, font] : fonts()) xDeleteObject(font);
  fonts().clear();
}

}  // namespace

plat::HFONT xSharedFont(int height, bool italic, const char* face) {
  std::lock_guard guard(lock());
  Key key{height, italic, face ? face : ""};
  if (auto it = fonts().find(key); it != fonts().end()) return it->second;
  if (fonts().size() >= kMaxFonts) clearLocked();
  plat::HFONT font = xCreateFont(height, italic, face);
  fonts().emplace(std::move(key), font);
  return font;
}

void xClearSharedFonts() {
  std::lock_guard guard(lock());
  clearLocked();
}
