#pragma once
#include <cstdint>

namespace connmgr {

// Ten remembered host lookups, each kept for ten minutes.
class THostCache {
 public:
  static constexpr int kEntries = 10;
  static constexpr int kNameSize = 80;
  static constexpr uint32_t kMaxAgeMs = 600000;
  // The cached address of name (case ignored) when younger than ten minutes.
  bool Find(const char* name, uint32_t now, uint32_t* address) const;
  // Into the entry of the same name, else the oldest; longer names are not kept.
  void Store(const char* name, uint32_t address, uint32_t now);

 private:
  struct Entry {
    char name[kNameSize] = {};
    uint32_t address = 0;
    uint32_t stored = 0;
  };
  Entry entries_[kEntries];
};

}  // namespace connmgr
