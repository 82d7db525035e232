#pragma once
// The resource manager: every resource file of the game and every numbered
// resource in them, who uses each, opening on first use and closing after
// the last user, and swapping in downloaded replacements at moments the
// screens choose. One manager per process (SrfManager::Get). Game thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "duvo/media/SrfEntry.h"

class SrfFileTable;
class VersionNumber;

class SrfManager : public EventHandler {
 public:
  explicit SrfManager(EventHandler* parent);
  ~SrfManager() override;  // deletes every entry and its table

  static SrfManager* Get();

  // Does nothing: the manager has no periodic work.
  void execute() override;
  // Message 19 (ET_ResourceFileReleased): puts the replacement in place of
  // the file; nonzero when done. Other messages go to the base class.
  int HandleEvent(Msg& event) override;

  void Reserve();
  int32_t AddFile(const char* name, const char* type, const char* path, EventHandler* listener);
  int32_t AddResource(const char* name, const char* type, int32_t parent);
  int32_t AddFontFile(const char* name, const char* path, EventHandler* listener);
  int32_t AddSrfFile(const char* name, const char* path, EventHandler* listener);
  int32_t RegisterId(int32_t id, const char* type, int32_t parent);

  // First entry of that type named `name` (case ignored for "File" and
  // "SrfFile"), or -1.
  int32_t Find(const char* name, const char* type) const;
  int32_t FindSrfFile(const char* name) const;
  int32_t FindFileResource(const char* name) const;
  int32_t FindResourceById(int32_t id, const char* type) const;
  int32_t FindType(const char* type) const;
  int32_t FindNextOfType(int32_t index) const;

  xString GetName(int32_t index) const;
  xString GetType(int32_t index) const;
  xString GetPath(int32_t index) const;
  xString GetReplacementPath(int32_t index) const;
  // The file an entry belongs to; GetParent() is still the handler's parent.
  using EventHandler::GetParent;
  int32_t GetParent(int32_t index) const;
  int32_t GetUserCount(int32_t index) const;
  int32_t GetEntryCount() const { return static_cast<int32_t>(entries_.size()); }

  void AddUser(int32_t index, EventHandler* user);
  void RemoveUser(int32_t index, EventHandler* user);
  // Records the user and returns the entry's table with the file open when
  // it can be (open errors are dropped: they show at the first load).
  SrfFileTable* Open(int32_t index, EventHandler* user);
  void Release(int32_t index, EventHandler* user);

  void SetReplacement(int32_t index, const char* path);
  void SetReplacementPath(int32_t index, const char* path) { SetReplacement(index, path); }
  // Swaps every file entry that has a replacement.
  void ApplyReplacements();
  void SwapFile(int32_t fileIndex);
  // Puts back, under its own name, every original that a swap left as a
  // folder's TempFile.tmp (a crash between the moves, or a failed rollback).
  // Run at start-up once the files are registered; every swap does the same
  // for its own folder before it reuses the name.
  void RecoverSwapBackups();

  static uint32_t TypeTag(const char* type);
  static xString NumberedName(int32_t id);
  static int32_t ParseNumberedName(const char* name);
  // folder of `path` (through its last "\", "/" or ":") + "TempFile.tmp".
  static xString TempFilePathBeside(const xString& path);

  // Test seam for the file moves of a swap: returns 0 on success. Null
  // restores the platform's rename that never replaces.
  using RenameFunction = int (*)(const char* from, const char* to);
  static void SetRenameFunction(RenameFunction rename);

 private:
  SrfEntry* At(int32_t index) const;
  // A new entry with its name and type; raises 1 when there is no memory.
  SrfEntry* newEntry(const char* name, const char* type);
  int32_t append(std::unique_ptr<SrfEntry> entry);
  static constexpr int32_t kOwnerUnknown = -2;
  // The entry whose original the backup holds: the one recorded when this
  // run moved it there, else the only file of that folder that is missing;
  // -1 for none (a stale copy), kOwnerUnknown when several are missing.
  int32_t OwnerOfBackup(const xString& backup) const;
  // Moves an original held as `backup` back under its own name; false while
  // the backup must stay (its owner is unknown or the move failed).
  bool PutBackOriginal(const xString& backup);

  xVector<SrfEntry*> entries_;
  xMap<xString, int32_t> backupOwners_;  // folder's backup -> entry
  int32_t pendingIndex_ = -1;
  EventHandler* pendingUser_ = nullptr;
};

// The version stamp ('Ver ' 1) of an SRF file: true with it, true with 0.0.0
// when there is none, false with 0.0.0 when the file cannot be opened.
bool GetSrfVersion(const char* path, VersionNumber& version);
bool CanReadSrfFile(const char* path);
