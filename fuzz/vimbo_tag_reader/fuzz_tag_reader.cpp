// The SWF record reader over arbitrary bytes: the first bytes choose which
// records to read, the rest is the data they are read from.
#include <cstddef>
#include <cstdint>

#include "vimbo/core/player_memory.h"
#include "vimbo/core/tag_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  size_t opCount = data[0] % 32 + 1;
  if (size < 1 + opCount) return 0;
  const uint8_t* ops = data + 1;
  const uint8_t* bytes = data + 1 + opCount;
  int32_t length = static_cast<int32_t>(size - 1 - opCount);
  vimbo::TagReader r(bytes, 0, length);
  char buffer[64];
  for (size_t i = 0; i < opCount * 4; ++i) {
    uint8_t op = ops[i % opCount];
    switch (op % 14) {
      case 0: r.ReadBits(op >> 3); break;
      case 1: r.ReadSignedBits(op >> 3); break;
      case 2: r.ReadRect(); break;
      case 3: r.ReadMatrix(); break;
      case 4: r.ReadCxform(op & 0x10); break;
      case 5: r.ReadColor(op & 0x10); r.ReadColorSplit(op & 0x20); break;
      case 6: r.ReadStringInPlace(); break;
      case 7: vimbo::PlayerFree(r.ReadStringCopy()); break;
      case 8: {
        vimbo::SoundInfo info;
        r.ReadSoundInfo(op & 0x10 ? &info : nullptr);
        break;
      }
      case 9: r.ReadBytes(buffer, op % sizeof buffer); break;
      case 10: r.Skip(static_cast<int8_t>(op)); break;
      case 11: r.ReadU32(); r.ReadU16(); break;
      case 12: {
        // Tag headers over the whole data, as the dispatcher walks them.
        int32_t available = length - (op % 4);
        if (r.ReadTagHeader(available) >= 0) r.pos = r.tagEnd;
        break;
      }
      default: r.AlignBits(); break;
    }
  }
  return 0;
}
