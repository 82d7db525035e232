/*
 * Turns a face, size, weight and slant into a GDI font with its dialog base units, measured once
 * per distinct request and kept in a process-wide map behind a mutex, so later calls get the same
 * handle.
 */
#include "dialogs/DialogFont.h"

#include <map>
#include <mutex>
#include <tuple>

#include "common/ascii_case.h"
#include "plat/text.h"

namespace plat::detail {

SIZE baseUnitsOf(HFONT font) {
  HDC dc = createCompatibleDC(nullptr);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(font));
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  getTextExtentPoint32(dc, kLetters, 52, &extent);
  TEXTMETRIC metrics;
  getTextMetrics(dc, &metrics);
  selectObject(dc, old);
  deleteDC(dc);
  // The extent covers 52 letters: a width of 390 gives 390 / 26 = 15, then (15 + 1) / 2 = 8, which
  // is 7.5 rounded up.
  return SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

DialogFont dialogFont(const std::string& face, int pointSize, int weight, bool italic) {
  if (pointSize <= 0 || face.empty()) return DialogFont{static_cast<HFONT>(getStockObject(SYSTEM_FONT)), SIZE{8, 16}};
  using Key = std::tuple<std::string, int, int, bool>;
  static std::mutex lock;
  static auto* fonts = new std::map<Key, DialogFont>();
  const Key key{asciiLower(face), pointSize, weight, italic};
  std::lock_guard guard(lock);
  auto it = fonts->find(key);
  if (it != fonts->end()) return it->second;
  DialogFont made;
  // The negative height asks for a character height without internal leading: 9 points give -12
  // pixels.
  made.font = createFont(-mulDiv(pointSize, 96, 72), 0, 0, 0, weight > 0 ? weight : FW_NORMAL, italic ? 1 : 0, 0, 0,
                         DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
  made.baseUnits = baseUnitsOf(made.font);
  fonts->emplace(key, made);
  return made;
}

}  // namespace plat::detail
