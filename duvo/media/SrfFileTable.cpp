/*
 * Keeps a table of open SRF files and loads numbered resources from them. Opening a file reads its
 * 12-byte header and its map, turns the map into host-order numbers and keeps it with the handle
 * in a record. Find searches those maps in table order, and LoadResource uses the entry it returns
 * to seek to the data and read it in pieces. Errors during an open or a load are caught first, so
 * that the unfinished record or block is released before the same code is thrown again.
 */
#include "duvo/media/SrfFileTable.h"

#include <cstdio>
#include <cstring>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMemory.h"
#include "duvo/io/xFile.h"
#include "duvo/media/FourCharTag.h"
#include "duvo/media/xMacToWinText.h"
#include "duvo/media/xMixer.h"
#include "duvo/media/xResource.h"

namespace {

constexpr uint32_t kTagSrf1 = MakeFourCharTag('s', 'r', 'f', '1');
constexpr uint32_t kTagSrf2 = MakeFourCharTag('s', 'r', 'f', '2');
constexpr uint32_t kPiece = 32768;
constexpr long kCreatorAny = static_cast<long>(MakeFourCharTag('?', '?', '?', '?'));
constexpr long kTypeText = static_cast<long>(MakeFourCharTag('T', 'E', 'X', 'T'));

uint32_t bigEndian(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Also reports a file that is there but is no valid SRF: a wrong tag, a short header or a size
// that does not agree all end as ERR_FILE_MISSING with the file's name.
void missing(const char* name) {
  xSetErrorSubject(name);
  xThrow(ERR_FILE_MISSING);
}

// Visits the entries of `type` in map order; the visitor returns true to stop.
// A group whose count runs past the map's end contributes only its entries
// that lie wholly inside the map.
template <class Visit>
bool walkMap(const SrfOpenFile& f, uint32_t type, Visit&& visit) {
  // A group is a type, a count in the low 16 bits of the next long, then the entries: id, offset
  // and size, plus a stored length in version 2. A version 1 group of 2 entries at long 0 ends at
  // 2 + 2 x 3 = 8, where the next group starts. One type may have several groups.
  uint32_t longs = f.mapLength / 4u;
  uint32_t width = f.version == 2 ? 4u : 3u;
  uint32_t p = 0;
  while (p + 1 < longs) {
    uint32_t n = f.map[p + 1] & 0xFFFF;
    uint64_t end = static_cast<uint64_t>(p) + 2 + static_cast<uint64_t>(n) * width;
    if (f.map[p] == type) {
      for (uint64_t e = p + 2; e < end && e + width <= longs; e += width) {
        if (visit(&f.map[e])) return true;
      }
    }
    if (end >= longs) break;
    p = static_cast<uint32_t>(end);
  }
  return false;
}

}  // namespace

SrfFileTable::~SrfFileTable() { CloseAll(); }

void SrfFileTable::Open(int16_t fileId, const char* name, uint32_t startOffset) {
  OpenWith(fileId, name, nullptr, startOffset);
}

void SrfFileTable::Open(int16_t fileId, const xFileSpec& spec, uint32_t startOffset) {
  OpenWith(fileId, spec.c_str(), &spec, startOffset);
}

void SrfFileTable::OpenWith(int16_t fileId, const char* name, const xFileSpec* spec, uint32_t startOffset) {
  if (name == nullptr) name = "";
  // A full table refuses rather than writing past its records.
  if (count_ >= kSrfMaxOpenFiles) {
    missing(name);
    return;
  }
  // The record joins the table before the file is opened, so the failure path below can undo any
  // stage by closing the last record.
  SrfOpenFile& f = files_[count_++];
  f = SrfOpenFile{};
  f.fileId = fileId;
  f.startOffset = startOffset;
  std::snprintf(f.name, sizeof f.name, "%.64s", name);
  int16_t code = xGuard([&] {
    xMixerIdle(400);
    f.handle = spec != nullptr ? xFileOpen(*spec, 2, kCreatorAny, kTypeText) : xFileOpen(name, 2, kCreatorAny, kTypeText);
    if (startOffset != 0 && xFileSeek(f.handle, static_cast<int32_t>(startOffset), 0) < 0) {
      xThrow(ERR_FILE_READ_SEEK);
    }
    uint8_t header[12];
    if (xFileRead(f.handle, header, 12) != 12) missing(name);
    uint32_t tag = bigEndian(header);
    uint32_t total = bigEndian(header + 4);
    uint32_t mapLength = bigEndian(header + 8);
    if (tag == kTagSrf1) {
      f.version = 1;
    } else if (tag == kTagSrf2) {
      f.version = 2;
    } else {
      missing(name);
    }
    // Checked before the length is narrowed to 16 bits and before memory is requested for it.
    if (mapLength > kSrfMaxMapLength) missing(name);
    f.totalLength = total;
    f.mapLength = static_cast<uint16_t>(mapLength);
    xMixerIdle(300);
    f.map = static_cast<uint32_t*>(xNewBlock(mapLength + 4u));
    if (f.map == nullptr) xThrow(ERR_NO_MEMORY);
    xMixerIdle(300);
    uint32_t got = mapLength == 0 ? 0 : xFileRead(f.handle, f.map, mapLength);
    uint64_t fileSize = static_cast<uint32_t>(xFileGetSize(f.handle));
    // An SRF at offset 0 must fill its file exactly. One inside a larger file only has to fit:
    // with offset 100 and total 500 the file needs at least 600 bytes.
    if (startOffset == 0 ? fileSize != total : fileSize < static_cast<uint64_t>(startOffset) + total) missing(name);
    if (got != mapLength) missing(name);
    auto* bytes = reinterpret_cast<uint8_t*>(f.map);
    // Converts in place, each long being read in full before it is overwritten. Up to three bytes
    // left over at the end stay as they are; the searches divide by 4 as well and never reach
    // them.
    for (uint32_t i = 0; i < mapLength / 4u; ++i) {
      uint32_t value = bigEndian(bytes + 4 * i);
      f.map[i] = value;
    }
  });
  if (code != 0) {
    // Remove the record just added (the last one), not an older one with the same id.
    CloseAt(count_ - 1);
    xThrow(code);
  }
}

// An error from xFileClose is dropped, so the map is freed and the record removed regardless. The
// last record moves into the gap: closing A of A, B, C leaves C, B. That changes the search order,
// and an Entry or file name pointer obtained earlier must not be used afterwards.
void SrfFileTable::CloseAt(int index) {
  if (index < 0 || index >= count_) return;
  SrfOpenFile& f = files_[index];
  if (f.handle != 0) {
    unsigned short volatile handle = f.handle;
    xGuard([&] { xFileClose(handle); });
  }
  xMemFree(f.map);
  f = files_[count_ - 1];
  files_[count_ - 1] = SrfOpenFile{};
  --count_;
}

int16_t SrfFileTable::IsOpen(int16_t fileId) const {
  for (int i = 0; i < count_; ++i) {
    if (files_[i].fileId == fileId) return 1;
  }
  return 0;
}

void SrfFileTable::Close(int16_t fileId) {
  // Starts again from the first record after each close, since CloseAt moves records. A particular
  // id closes only its first match, even if several records share that id; kSrfAnyFile goes on
  // until the table is empty.
  for (;;) {
    int index = -1;
    for (int i = 0; i < count_; ++i) {
      if (fileId == kSrfAnyFile || files_[i].fileId == fileId) {
        index = i;
        break;
      }
    }
    if (index < 0) return;
    CloseAt(index);
    if (fileId != kSrfAnyFile) return;
  }
}

// When several files hold the same type and id, the first in table order wins. The result points
// into the table and the map, so it lasts only while that file stays open.
SrfFileTable::Entry SrfFileTable::Find(uint32_t type, int32_t id, int16_t fileId) const {
  Entry found;
  for (int i = 0; i < count_; ++i) {
    const SrfOpenFile& f = files_[i];
    if (fileId != kSrfAnyFile && f.fileId != fileId) continue;
    if (walkMap(f, type, [&](const uint32_t* e) {
          if (static_cast<int32_t>(e[0]) != id) return false;
          found = Entry{&f, e};
          return true;
        })) {
      return found;
    }
  }
  return found;
}

// The returned block belongs to the caller.
void* SrfFileTable::LoadResource(uint32_t type, int32_t id, int16_t fileId) {
  xMixerIdle(350);
  Entry entry = Find(type, id, fileId);
  if (entry.file == nullptr) {
    char subject[32];
    const char* t = FourCharTagText(type);
    std::snprintf(subject, sizeof subject, "%c%c%c%c %ld", t[0], t[1], t[2], t[3], static_cast<long>(id));
    xSetErrorSubject(subject);
    xThrow(ERR_RESOURCE_MISSING);
    return nullptr;
  }
  const SrfOpenFile& f = *entry.file;
  uint32_t offset = entry.longs[1];
  uint32_t size = entry.longs[2];
  void* block = nullptr;
  int16_t code = xGuard([&] {
    xMixerIdle(300);
    // No resource of the game comes near this; a map claiming more is damaged
    // and fails as the allocation would, without asking for gigabytes.
    if (size > kSrfMaxResourceSize) xThrow(ERR_NO_MEMORY);
    block = xNewResource(size);
    if (block == nullptr) xThrow(ERR_NO_MEMORY);
    xMixerIdle(300);
    uint32_t count = size;
    // In version 2 a stored length that differs from the size means one flag byte, which must be
    // 0, comes before the data. With offset 200, size 1000 and stored length 600, the flag is at
    // 200, the data is at 201 to 800, extent is 801, and only the first 600 bytes of the block are
    // filled.
    bool flagged = f.version == 2 && entry.longs[3] != size;
    if (flagged) count = entry.longs[3];
    // Damaged entries (beyond the SRF, or stored larger than the resource)
    // fail as short reads instead of reading into the next file or past the block.
    uint64_t extent = static_cast<uint64_t>(offset) + count + (flagged ? 1 : 0);
    if (extent > f.totalLength || count > size) {
      xSetErrorSubject(nullptr);
      xThrow(ERR_FILE_READ);
    }
    // Map offsets count from the start of the SRF, so startOffset is added for the seek but not
    // for the check against totalLength.
    if (xFileSeek(f.handle, static_cast<int32_t>(f.startOffset + offset), 0) < 0) xThrow(ERR_FILE_READ_SEEK);
    uint32_t dataOffset = offset;
    if (flagged) {
      uint8_t flag = 0xFF;
      if (xFileRead(f.handle, &flag, 1) != 1 || flag != 0) {
        xSetErrorSubject(nullptr);
        xThrow(ERR_FILE_READ);
      }
      dataOffset += 1;
    }
    uint32_t got = ReadPieces(f.handle, static_cast<uint8_t*>(block), count, dataOffset);
    if (got != count) {
      xSetErrorSubject(nullptr);
      xThrow(ERR_FILE_READ);
    }
  });
  if (code != 0) {
    xFreeResource(block);
    xThrow(code);
    return nullptr;
  }
  return block;
}

void* SrfFileTable::LoadText(uint32_t type, int32_t id, int16_t fileId) {
  void* block = LoadResource(type, id, fileId);
  uint32_t size = xResourceSize(block);
  // Converts at most the first 65535 bytes. A bare cast would turn a size of 70000 into 4464.
  xMacToWinText(static_cast<char*>(block), static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size));
  return block;
}

// Reads from the current file position, so the caller seeks first; offset only sizes the first
// piece so that later ones start on multiples of 32768. Offset 30000 and count 50000 give pieces
// of 2768, 32768 and 14464.
uint32_t SrfFileTable::ReadPieces(unsigned short handle, uint8_t* destination, uint32_t count, uint32_t offset) {
  if (count == 0) return 0;
  xMixerIdle(1600);
  uint32_t total = 0;
  uint32_t left = count;
  uint32_t piece = kPiece - (offset % kPiece);
  while (left > 0) {
    if (piece > left) piece = left;
    uint32_t got = xFileRead(handle, destination, piece);
    // A failed read counts as no bytes and ends the loop. A piece that comes up short is not
    // retried: the total stays below count, which LoadResource reports as ERR_FILE_READ.
    if (got == 0xFFFFFFFF) got = 0;
    xMixerIdle(500);
    total += got;
    destination += piece;
    left -= piece;
    if (got == 0) break;
    piece = kPiece;
  }
  return total;
}

// Gives the full size, not the stored length of version 2. A result of 0 means either a missing or
// an empty resource, and nothing is thrown.
uint32_t SrfFileTable::GetResourceSize(uint32_t type, int32_t id) const {
  Entry entry = Find(type, id, kSrfAnyFile);
  return entry.file == nullptr ? 0 : entry.longs[2];
}

// Adds up the counts in the group headers without visiting the entries.
uint16_t SrfFileTable::CountResources(uint32_t type, int16_t fileId) const {
  uint16_t total = 0;
  for (int i = 0; i < count_; ++i) {
    const SrfOpenFile& f = files_[i];
    if (fileId != kSrfAnyFile && f.fileId != fileId) continue;
    uint32_t longs = f.mapLength / 4u;
    uint32_t width = f.version == 2 ? 4u : 3u;
    uint32_t p = 0;
    while (p + 1 < longs) {
      uint32_t n = f.map[p + 1] & 0xFFFF;
      if (f.map[p] == type) total = static_cast<uint16_t>(total + n);
      uint64_t end = static_cast<uint64_t>(p) + 2 + static_cast<uint64_t>(n) * width;
      if (end >= longs) break;
      p = static_cast<uint32_t>(end);
    }
  }
  return total;
}

// n starts at 0 and runs on across files: with 3 matches in the first file and 2 in the second, n
// = 3 is the second file's first entry. Closing a file can reorder the table and so change which
// id a given n yields.
int32_t SrfFileTable::GetNthResourceId(uint32_t type, uint16_t n, int16_t fileId) const {
  uint32_t seen = 0;
  for (int i = 0; i < count_; ++i) {
    const SrfOpenFile& f = files_[i];
    if (fileId != kSrfAnyFile && f.fileId != fileId) continue;
    int32_t id = 0;
    if (walkMap(f, type, [&](const uint32_t* e) {
          if (seen++ == n) {
            id = static_cast<int32_t>(e[0]);
            return true;
          }
          return false;
        })) {
      return id;
    }
  }
  xSetErrorSubject(nullptr);
  xThrow(ERR_RESOURCE_MISSING);
  return 0;
}

// Null when no record has this id. The text is the name given at opening, cut to 64 characters,
// and it lives in the record itself.
const char* SrfFileTable::GetFileName(int16_t fileId) const {
  for (int i = 0; i < count_; ++i) {
    if (files_[i].fileId == fileId) return files_[i].name;
  }
  return nullptr;
}
