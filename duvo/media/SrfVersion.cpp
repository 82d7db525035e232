// Reading the version stamp of an SRF file for the update script.
#include <cstring>
#include <string>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/io/xFile.h"
#include "duvo/media/FourCharTag.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/SrfManager.h"
#include "duvo/media/VersionNumber.h"
#include "duvo/media/xResource.h"

// The guard's code and the opened flag together tell a file that can't be opened from one that has
// no stamp.
bool GetSrfVersion(const char* path, VersionNumber& version) {
  if (path == nullptr) path = "";
  SrfFileTable table;
  void* block = nullptr;
  bool opened = false;
  int16_t code = xGuard([&] {
    if (xFileIsAbsolutePath(path)) {
      table.Open(0, xFileSpec(path), 0);
    } else {
      table.Open(0, path, 0);
    }
    // Set between the two calls: a raise from Open leaves it false, one from LoadResource finds it
    // true.
    opened = true;
    block = table.LoadResource(MakeFourCharTag('V', 'e', 'r', ' '), 1, kSrfAnyFile);
  });
  xString text;
  if (block != nullptr) {
    // Read only within the block: the stamp need not end with a terminator.
    const char* bytes = static_cast<const char*>(block);
    uint32_t size = xResourceSize(block);
    text.assign(bytes, strnlen(bytes, size));
  }
  xFreeResource(block);
  table.CloseAll();
  // These codes are answered through the return value. Others, such as ERR_NO_MEMORY, are raised
  // again, but only after the block is freed and the table closed.
  bool caught = code == ERR_FILE_MISSING || code == ERR_RESOURCE_MISSING || code == ERR_FILE_OPEN ||
                code == ERR_FILE_READ_SEEK || code == ERR_FILE_CREATE;
  if (code != 0 && !caught) {
    xThrow(code);
    return false;
  }
  if (!opened) {
    version.Set(0, 0, 0, VersionNumber::kUnset);
    return false;
  }
  if (code != 0) {
    version.Set(0, 0, 0, VersionNumber::kUnset);
    return true;
  }
  version.Parse(text.c_str());
  return true;
}

// A file that opens but has no stamp counts as readable. Codes that GetSrfVersion raises again
// pass through here too.
bool CanReadSrfFile(const char* path) {
  VersionNumber scratch;
  return GetSrfVersion(path, scratch);
}
