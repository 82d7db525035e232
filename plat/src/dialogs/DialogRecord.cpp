/*
 * Maps window handles to dialog records for the whole process. Adding, finding and removing each
 * hold the table's mutex only for the map access, and a lookup returns a shared_ptr of its own, so
 * the caller works on the record after the lock is gone. The mutex therefore does not guard the
 * fields inside a record.
 */
#include "dialogs/DialogRecord.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace plat::detail {
namespace {

struct Table {
  std::mutex lock;
  std::map<HWND, std::shared_ptr<DialogRecord>> byWindow;
};

Table& table() {
  // Not deleted, so calls made during static destruction still find it.
  static Table* t = new Table();
  return *t;
}

}  // namespace

std::shared_ptr<DialogRecord> findDialog(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.byWindow.find(hwnd);
  return it == t.byWindow.end() ? nullptr : it->second;
}

void addDialog(const std::shared_ptr<DialogRecord>& record) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  t.byWindow[record->hwnd] = record;
}

void removeDialog(HWND hwnd) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  t.byWindow.erase(hwnd);
}

std::vector<std::shared_ptr<DialogRecord>> openDialogs() {
  std::vector<std::shared_ptr<DialogRecord>> out;
  {
    auto& t = table();
    std::lock_guard guard(t.lock);
    for (auto& [hwnd, record] : t.byWindow) out.push_back(record);
  }
  // The map is ordered by handle, not by age, so the serials decide.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->serial < b->serial; });
  return out;
}

uint64_t nextShownSerial() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

HWND dialogOf(HWND hwnd) {
  for (HWND at = hwnd; at; at = getParent(at))
    if (findDialog(at)) return at;
  return nullptr;
}

void markAsMessageBox(HWND dialog) {
  if (auto record = findDialog(dialog)) {
    record->isMessageBox = true;
    record->shownOnce = true;  // never recorded, so no script runs on it
  }
}

}  // namespace plat::detail
