// A module built like the game library, whose exports exercise the library's
// own operator new from inside a library loaded at run time.

#include <cstdint>
#include <cstring>
#include <new>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMemory.h"
#include "plat/module.h"

namespace {

bool constructorRan = false;

struct Record {
  Record() { constructorRan = true; }  // leaves the fields as the allocator gave them
  int32_t number;
  char text[60];
  void* pointer;
};

struct alignas(64) Aligned {
  Aligned() {}
  unsigned char bytes[200];
};

bool allZero(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// 1 when objects made with new, new[] and nothrow new start zero-filled, even
// in memory that was dirtied and freed just before.
int ProbeZeroFilled() {
  for (int round = 0; round < 8; ++round) {
    Record* record = new Record;
    Record* records = new Record[5];
    Record* quiet = new (std::nothrow) Record;
    if (!record || !records || !quiet) return 0;
    bool zero = allZero(record, sizeof *record) && allZero(records, sizeof(Record) * 5) && allZero(quiet, sizeof *quiet);
    std::memset(static_cast<void*>(record), 0x5A, sizeof *record);
    std::memset(static_cast<void*>(records), 0x5A, sizeof(Record) * 5);
    std::memset(static_cast<void*>(quiet), 0x5A, sizeof *quiet);
    delete record;
    delete[] records;
    delete quiet;
    if (!zero) return 0;
  }
  return 1;
}

// 1 when a failing allocation makes `new` yield null without running the constructor.
int ProbeNullNew() {
  constructorRan = false;
  xMemFailAfter(0);
  Record* record = new Record;
  Record* records = new Record[3];
  xMemFailAfter(-1);
  bool ok = record == nullptr && records == nullptr && !constructorRan;
  delete record;
  delete[] records;
  return ok ? 1 : 0;
}

// 1 when over-aligned objects are aligned and zero-filled.
int ProbeAligned() {
  Aligned* one = new Aligned;
  Aligned* many = new Aligned[3];
  bool ok = one && many && reinterpret_cast<uintptr_t>(one) % 64 == 0 && reinterpret_cast<uintptr_t>(many) % 64 == 0 &&
            allZero(one, sizeof *one) && allZero(many, sizeof(Aligned) * 3);
  delete one;
  delete[] many;
  return ok ? 1 : 0;
}

// 1 when the library's containers and strings, whose blocks come from the same
// allocator, raise 1 when it fails instead of writing through a null block.
int ProbeContainersRaise() {
  xVector<Record> records;
  xString text;
  xMemFailAfter(0);
  int16_t grown = xGuard([&] { records.resize(10); });
  int16_t filled = xGuard([&] { text.assign(100, 'x'); });
  xMemFailAfter(-1);
  return grown == ERR_NO_MEMORY && filled == ERR_NO_MEMORY && records.empty() && text.empty() ? 1 : 0;
}

}  // namespace

ZEV_MODULE_EXPORTS({"ProbeZeroFilled", nullptr, 0, ProbeZeroFilled}, {"ProbeNullNew", nullptr, 0, ProbeNullNew},
                   {"ProbeAligned", nullptr, 0, ProbeAligned},
                   {"ProbeContainersRaise", nullptr, 0, ProbeContainersRaise});
