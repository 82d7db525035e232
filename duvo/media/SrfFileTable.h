#pragma once
// A table of up to 100 open SRF resource files (big-endian containers whose
// map lists typed, numbered resources) and the loading of one resource into
// a block the caller owns. Reading is interleaved with pumping the mixer so
// sound keeps playing. Game thread only; failures raise to the innermost
// error frame (see each call).

#include <cstdint>

#include "duvo/io/xFileSpec.h"

constexpr int16_t kSrfAnyFile = -32767;
constexpr int kSrfMaxOpenFiles = 100;
constexpr uint32_t kSrfMaxMapLength = 65531;
// Largest resource block a load asks for (64 MB).
constexpr uint32_t kSrfMaxResourceSize = 64u << 20;

struct SrfOpenFile {
  int16_t fileId = 0;
  unsigned short handle = 0;
  uint16_t mapLength = 0;
  int16_t version = 0;  // 1 'srf1', 2 'srf2': entry width 3 or 4 longs
  uint32_t totalLength = 0;
  uint32_t* map = nullptr;  // host byte order, owned
  uint32_t startOffset = 0;
  char name[65] = {};
};

class SrfFileTable {
 public:
  SrfFileTable() = default;
  ~SrfFileTable();  // closes every file
  SrfFileTable(const SrfFileTable&) = delete;
  SrfFileTable& operator=(const SrfFileTable&) = delete;

  // Opens a file (by name along the search path, or by xFileSpec) with its SRF at
  // startOffset. Raises ERR_FILE_MISSING (subject: the name) for a damaged or
  // foreign file or a full table, or the file layer's code; the table is then
  // as before.
  void Open(int16_t fileId, const char* name, uint32_t startOffset);
  void Open(int16_t fileId, const xFileSpec& spec, uint32_t startOffset);
  int16_t IsOpen(int16_t fileId) const;
  // Closes the first record with the id (kSrfAnyFile: all); the last record
  // takes the freed place.
  void Close(int16_t fileId);
  void CloseAll() { Close(kSrfAnyFile); }

  // The resource in a new block the caller frees with xFreeResource. Raises
  // ERR_RESOURCE_MISSING (subject "TYPE id"), ERR_FILE_READ, ERR_NO_MEMORY.
  void* LoadResource(uint32_t type, int32_t id, int16_t fileId);
  // LoadResource, then Mac Roman to Windows text over the block.
  void* LoadText(uint32_t type, int32_t id, int16_t fileId);
  // Size of the first matching entry in any file, 0 when none.
  uint32_t GetResourceSize(uint32_t type, int32_t id) const;
  uint16_t CountResources(uint32_t type, int16_t fileId) const;
  // Id of the n-th entry of `type`; raises ERR_RESOURCE_MISSING (no subject).
  int32_t GetNthResourceId(uint32_t type, uint16_t n, int16_t fileId) const;
  const char* GetFileName(int16_t fileId) const;
  int16_t GetOpenCount() const { return count_; }

  // Reads count bytes in pieces ending on 32 KB boundaries of the SRF's
  // offsets, pumping the mixer between them. Returns the bytes read.
  static uint32_t ReadPieces(unsigned short handle, uint8_t* destination, uint32_t count, uint32_t offset);

 private:
  struct Entry {
    const SrfOpenFile* file = nullptr;
    const uint32_t* longs = nullptr;  // id, offset, size[, stored size]
  };
  void OpenWith(int16_t fileId, const char* name, const xFileSpec* spec, uint32_t startOffset);
  Entry Find(uint32_t type, int32_t id, int16_t fileId) const;
  void CloseAt(int index);

  SrfOpenFile files_[kSrfMaxOpenFiles];
  int16_t count_ = 0;
};
