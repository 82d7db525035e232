/*
 * Keeps the list of resource entries, addressed by index, and counts who uses each one, so that a
 * file is opened on demand and closed after its last user. Entries are appended and stay in place
 * until the manager is destroyed, which keeps an index valid. A swap runs through messages:
 * SwapFile asks the users of a file to let go, then tells the file's listener, by default this
 * manager, whose HandleEvent does the renames. The original waits meanwhile under one backup name
 * per folder, and backupOwners_ remembers whose it is.
 */
#include "duvo/media/SrfManager.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "duvo/core/EventCodes.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/FourCharTag.h"
#include "duvo/media/SrfFileTable.h"
#include "plat/fileio.h"
#include "plat/trace.h"

namespace {

SrfManager* gManager = nullptr;

int platRename(const char* from, const char* to) { return plat::renameNoReplace(from, to); }
// One function for the whole process. Each file move of a swap and of a recovery goes through it,
// and nonzero means that the move failed.
SrfManager::RenameFunction gRename = platRename;

// Swap paths are relative to the library's current folder.
xString resolve(const xString& path) { return xResolvePath(path.c_str()); }

// One spelling per folder: the platform matches names without regard to case
// and takes "\" and "/" alike.
xString folderKey(const xString& backup) {
  xString key = backup;
  // "C:\Data\TempFile.tmp" and "c:/data/tempfile.tmp" both become "c:/data/tempfile.tmp". The cast
  // to unsigned char is needed because tolower is undefined for negative values.
  for (char& c : key) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// The index travels as the pointer value itself, not as an address. A receiver must cast it back
// as HandleEvent does and not dereference it.
Msg indexMessage(int32_t code, int32_t index) {
  Msg message(code);
  message.SetParamPointer(0, reinterpret_cast<const void*>(static_cast<intptr_t>(index)));
  return message;
}

}  // namespace

SrfManager::SrfManager(EventHandler* parent) : EventHandler(parent) { gManager = this; }

SrfManager::~SrfManager() {
  for (SrfEntry* entry : entries_) {
    delete entry->table;
    delete entry;
  }
  entries_.clear();
  // A manager built later has taken over gManager, so only the current one may clear it.
  if (gManager == this) gManager = nullptr;
}

SrfManager* SrfManager::Get() { return gManager; }

void SrfManager::execute() {}

void SrfManager::SetRenameFunction(RenameFunction rename) { gRename = rename ? rename : platRename; }

void SrfManager::Reserve() { entries_.reserve(200); }

// Null for an index out of range, so a -1 from the Find methods can be passed on and the callers
// just test for null.
SrfEntry* SrfManager::At(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(entries_.size()) ? entries_[static_cast<size_t>(index)] : nullptr;
}

int32_t SrfManager::AddFile(const char* name, const char* type, const char* path, EventHandler* listener) {
  std::unique_ptr<SrfEntry> entry(newEntry(name, type));
  entry->path = path ? path : "";
  // Without a listener of its own, a file is swapped by this manager's HandleEvent.
  entry->listener = listener ? listener : this;
  return append(std::move(entry));
}

int32_t SrfManager::AddResource(const char* name, const char* type, int32_t parent) {
  std::unique_ptr<SrfEntry> entry(newEntry(name, type));
  // A resource entry gets no path. Open and SwapFile reach its file through this index.
  entry->parent = parent;
  return append(std::move(entry));
}

// The entry is held by a unique_ptr until the end, so a raise while the strings are copied frees
// it.
SrfEntry* SrfManager::newEntry(const char* name, const char* type) {
  std::unique_ptr<SrfEntry> entry(new SrfEntry);
  if (!entry) xThrow(ERR_NO_MEMORY);
  entry->name = name ? name : "";
  entry->type = type ? type : "";
  return entry.release();
}

// A raise while the list grows leaves it as it was and the entry freed.
int32_t SrfManager::append(std::unique_ptr<SrfEntry> entry) {
  entries_.push_back(entry.get());
  entry.release();
  return static_cast<int32_t>(entries_.size()) - 1;
}

int32_t SrfManager::AddFontFile(const char* name, const char* path, EventHandler* listener) {
  return AddFile(name, "File", path, listener);
}

int32_t SrfManager::AddSrfFile(const char* name, const char* path, EventHandler* listener) {
  return AddFile(name, "SrfFile", path, listener);
}

int32_t SrfManager::RegisterId(int32_t id, const char* type, int32_t parent) {
  return AddResource(NumberedName(id).c_str(), type, parent);
}

int32_t SrfManager::Find(const char* name, const char* type) const {
  if (name == nullptr || type == nullptr) return -1;
  bool caseless = std::strcmp(type, "File") == 0 || std::strcmp(type, "SrfFile") == 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const SrfEntry& e = *entries_[i];
    if (e.type != type) continue;
    if (caseless ? strcasecmp(e.name.c_str(), name) == 0 : e.name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t SrfManager::FindSrfFile(const char* name) const { return Find(name, "SrfFile"); }
int32_t SrfManager::FindFileResource(const char* name) const { return Find(name, "File"); }
int32_t SrfManager::FindResourceById(int32_t id, const char* type) const {
  return Find(NumberedName(id).c_str(), type);
}

int32_t SrfManager::FindType(const char* type) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (type != nullptr && entries_[i]->type == type) return static_cast<int32_t>(i);
  }
  return -1;
}

// Continues a walk begun with FindType: pass each result back in until -1 comes out.
int32_t SrfManager::FindNextOfType(int32_t index) const {
  const SrfEntry* from = At(index);
  if (from == nullptr) return -1;
  for (size_t i = static_cast<size_t>(index) + 1; i < entries_.size(); ++i) {
    if (entries_[i]->type == from->type) return static_cast<int32_t>(i);
  }
  return -1;
}

xString SrfManager::GetName(int32_t index) const { return At(index) ? At(index)->name : xString(); }
xString SrfManager::GetType(int32_t index) const { return At(index) ? At(index)->type : xString(); }
xString SrfManager::GetPath(int32_t index) const { return At(index) ? At(index)->path : xString(); }
xString SrfManager::GetReplacementPath(int32_t index) const {
  return At(index) ? At(index)->replacementPath : xString();
}
int32_t SrfManager::GetParent(int32_t index) const { return At(index) ? At(index)->parent : -1; }
int32_t SrfManager::GetUserCount(int32_t index) const {
  return At(index) ? static_cast<int32_t>(At(index)->users.size()) : 0;
}

// Only records the user and opens nothing. A user added twice counts twice and has to be removed
// twice.
void SrfManager::AddUser(int32_t index, EventHandler* user) {
  if (SrfEntry* e = At(index)) e->users.push_back(user);
}

void SrfManager::RemoveUser(int32_t index, EventHandler* user) {
  SrfEntry* e = At(index);
  if (e == nullptr) return;
  auto it = std::find(e->users.begin(), e->users.end(), user);
  if (it != e->users.end()) e->users.erase(it);
  // Clearing the pending pair is the user's answer to SwapFile, which checks it once its release
  // message returns.
  if (pendingIndex_ == index && pendingUser_ == user) {
    pendingIndex_ = -1;
    pendingUser_ = nullptr;
  }
}

// Each call adds one use and needs its own Release. The table belongs to the entry, so a resource
// opens its parent's file in a table of its own, under file id 0.
SrfFileTable* SrfManager::Open(int32_t index, EventHandler* user) {
  SrfEntry* e = At(index);
  if (e == nullptr) return nullptr;
  e->users.push_back(user);
  if (e->table == nullptr) e->table = new SrfFileTable;
  const SrfEntry* file = e->parent >= 0 ? At(e->parent) : e;
  if (file != nullptr && !e->table->IsOpen(0)) {
    xString path = file->path;
    // A failed open leaves id 0 closed, so the next Open of this entry tries again.
    xGuard([&] { e->table->Open(0, path.c_str(), 0); });
  }
  return e->table;
}

// Removes one use and closes the file when none remain. The table object is kept for the next
// Open. A user that isn't recorded returns early and so doesn't count as an answer to a pending
// swap.
void SrfManager::Release(int32_t index, EventHandler* user) {
  SrfEntry* e = At(index);
  if (e == nullptr) return;
  auto it = std::find(e->users.begin(), e->users.end(), user);
  if (it == e->users.end()) return;
  e->users.erase(it);
  if (e->users.empty() && e->table != nullptr && e->table->IsOpen(0)) e->table->Close(0);
  if (pendingIndex_ == index && pendingUser_ == user) {
    pendingIndex_ = -1;
    pendingUser_ = nullptr;
  }
}

void SrfManager::SetReplacement(int32_t index, const char* path) {
  if (SrfEntry* e = At(index)) e->replacementPath = path ? path : "";
}

// A successful swap clears the replacement path. A refused or failed one keeps it, so a later call
// tries that file again.
void SrfManager::ApplyReplacements() {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i]->replacementPath.empty()) SwapFile(static_cast<int32_t>(i));
  }
}

void SrfManager::SwapFile(int32_t f) {
  SrfEntry* file = At(f);
  if (file == nullptr) return;
  struct Pair {
    EventHandler* user;
    int32_t index;
  };
  // The users are copied first, because they call Release or RemoveUser while being asked, which
  // changes the lists being walked.
  xVector<Pair> pairs;
  for (size_t i = static_cast<size_t>(f); i < entries_.size(); ++i) {
    // Users of the file's resources count too, since each resource entry holds the file open
    // through its own table.
    if (static_cast<int32_t>(i) != f && entries_[i]->parent != f) continue;
    for (EventHandler* user : entries_[i]->users) pairs.push_back({user, static_cast<int32_t>(i)});
  }
  for (size_t k = 0; k < pairs.size(); ++k) {
    // Set before the message goes out, because the user answers from inside SendEvent.
    pendingIndex_ = pairs[k].index;
    pendingUser_ = pairs[k].user;
    Msg release = indexMessage(ET_ResourceRelease, pairs[k].index);
    SendEvent(pairs[k].user, release);
    // A pair still pending means that this user did not let go, so the swap is dropped. If the
    // third of four refuses, the first two are told to restore and the fourth is never asked.
    if (pendingUser_ == pairs[k].user && pendingIndex_ == pairs[k].index) {
      pendingIndex_ = -1;
      pendingUser_ = nullptr;
      for (size_t j = 0; j < k; ++j) {
        Msg restore = indexMessage(ET_ResourceRestore, pairs[j].index);
        PostEvent(pairs[j].user, restore);
      }
      return;
    }
  }
  Msg released = indexMessage(ET_ResourceFileReleased, f);
  // Nonzero means the replacement is in place. The users are told to restore in either case, as
  // they have all released by now.
  if (SendEvent(file->listener, released) != 0) file->replacementPath.clear();
  for (const Pair& pair : pairs) {
    Msg restore = indexMessage(ET_ResourceRestore, pair.index);
    PostEvent(pair.user, restore);
  }
}

// "C:\Data\main.srf" gives "C:\Data\TempFile.tmp", and a bare name gives "TempFile.tmp". All files
// of a folder share this one backup name, so only one original can be held there at a time.
xString SrfManager::TempFilePathBeside(const xString& path) {
  size_t cut = path.find_last_of("\\/:");
  return (cut == xString::npos ? xString() : path.substr(0, cut + 1)) + "TempFile.tmp";
}

int SrfManager::HandleEvent(Msg& event) {
  if (event.GetCode() != ET_ResourceFileReleased) return EventHandler::HandleEvent(event);
  auto index = static_cast<int32_t>(reinterpret_cast<intptr_t>(event.GetParamPointer(0)));
  SrfEntry* e = At(index);
  if (e == nullptr) return 0;
  xString path = resolve(e->path);
  xString replacement = resolve(e->replacementPath);
  xString backup = TempFilePathBeside(path);
  // The backup may still be the only copy of an original (this file's or a
  // neighbour's) whose rollback failed or whose swap a crash cut short.
  if (!PutBackOriginal(backup)) return 0;
  (void)plat::deleteFile(backup);
  const xString key = folderKey(backup);
  bool moved = false;
  if (plat::fileExists(path)) {
    // Recorded before the move, so that running out of memory here leaves
    // nothing moved.
    backupOwners_[key] = index;
    // The platform's rename never replaces, so this also fails when the old backup could not be
    // deleted. The file is then still under its own name.
    if (gRename(path.c_str(), backup.c_str()) != 0) {
      backupOwners_.erase(key);
      return 0;
    }
    moved = true;
  }
  // Undoes the first move. If that fails, the owner record stays, so that PutBackOriginal can
  // return the original later.
  auto rollBack = [&] {
    if (!moved) return;
    if (gRename(backup.c_str(), path.c_str()) != 0) {
      plat::debugTracef("SrfManager: could not restore %s; the original is kept as %s", e->path.c_str(),
                        backup.c_str());
      return;
    }
    backupOwners_.erase(key);
  };
  if (!plat::fileExists(replacement)) {
    rollBack();
    return 0;
  }
  // The path is free by now, as a rename that never replaces requires.
  if (gRename(replacement.c_str(), path.c_str()) != 0) {
    rollBack();
    return 0;
  }
  (void)plat::deleteFile(backup);
  backupOwners_.erase(key);
  return 1;
}

int32_t SrfManager::OwnerOfBackup(const xString& backup) const {
  const xString key = folderKey(backup);
  auto recorded = backupOwners_.find(key);
  if (recorded != backupOwners_.end()) {
    const SrfEntry* e = At(recorded->second);
    // If the recorded file exists again, the backup is a stale copy without an owner.
    return e != nullptr && !plat::fileExists(resolve(e->path)) ? recorded->second : -1;
  }
  // Nothing recorded in this run: the original belongs to the one file of
  // that folder that is missing.
  int32_t owner = -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const SrfEntry* e = entries_[i];
    if (e->parent >= 0 || e->path.empty()) continue;
    xString path = resolve(e->path);
    if (folderKey(TempFilePathBeside(path)) != key || plat::fileExists(path)) continue;
    // With a.srf and b.srf both missing from the folder, the backup could be either, so neither is
    // chosen. With only a.srf missing, its index is returned.
    if (owner >= 0) return kOwnerUnknown;
    owner = static_cast<int32_t>(i);
  }
  return owner;
}

// True tells HandleEvent that it may delete whatever still has the backup name. A stale copy is
// left on disk here, and only its record is dropped.
bool SrfManager::PutBackOriginal(const xString& backup) {
  if (!plat::fileExists(backup)) {
    backupOwners_.erase(folderKey(backup));
    return true;
  }
  int32_t owner = OwnerOfBackup(backup);
  if (owner == kOwnerUnknown) {
    plat::debugTracef("SrfManager: %s may be the original of one of several missing files; kept", backup.c_str());
    return false;
  }
  if (owner >= 0) {
    xString path = resolve(entries_[static_cast<size_t>(owner)]->path);
    if (gRename(backup.c_str(), path.c_str()) != 0) {
      plat::debugTracef("SrfManager: original of %s is kept as %s", path.c_str(), backup.c_str());
      return false;
    }
  }
  backupOwners_.erase(folderKey(backup));
  return true;
}

void SrfManager::RecoverSwapBackups() {
  xVector<xString> done;
  for (const SrfEntry* e : entries_) {
    if (e->parent >= 0 || e->path.empty()) continue;
    xString backup = TempFilePathBeside(resolve(e->path));
    xString key = folderKey(backup);
    // Files of one folder share a backup, so each folder is handled once, at its first file.
    if (std::find(done.begin(), done.end(), key) != done.end()) continue;
    done.push_back(key);
    (void)PutBackOriginal(backup);
  }
}

// The match is exact, including the trailing space in "snd " and "Ver ". Other types, such as
// "File", give 0.
uint32_t SrfManager::TypeTag(const char* type) {
  if (type == nullptr) return 0;
  static const char* const kTypes[] = {"off4", "Mn01", "snd ", "Text", "Ver "};
  for (const char* known : kTypes) {
    if (std::strcmp(type, known) == 0) return MakeFourCharTag(known[0], known[1], known[2], known[3]);
  }
  return 0;
}

xString SrfManager::NumberedName(int32_t id) { return "<" + xToString(id) + ">"; }

// Reverses NumberedName: "<128>" gives 128, as strtol stops at ">". A name without "<" gives -1,
// and "<" without digits after it gives 0.
int32_t SrfManager::ParseNumberedName(const char* name) {
  if (name == nullptr || name[0] != '<') return -1;
  return static_cast<int32_t>(std::strtol(name + 1, nullptr, 10));
}
