// The update script's language: sections, command lines, conditions and the
// five commands. Downloads are in UpdateScript.cpp.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/io/xFile.h"
#include "duvo/io/xFileProfile.h"
#include "duvo/media/VersionNumber.h"
#include "game/core/GameClientServices.h"
#include "game/core/xPump.h"
#include "game/startup/UpdateFileVersion.h"
#include "game/startup/UpdatePaths.h"
#include "game/startup/UpdateScript.h"
#include "plat/trace.h"

namespace {
constexpr const char* kHeaderSection = "Update Script";
constexpr const char* kFoldersSection = "Server Version Folders";
constexpr const char* kHeaderMissing = "_eRrOr_";
constexpr const char* kKeyMissing = "_nOt_fOuNd_";
constexpr uint32_t kValueSize = 100;  // values of at most 99 characters

bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

[[noreturn]] void refuse() {
  xThrow(ERR_UPDATE);
  throw xErrorRaise{ERR_UPDATE};  // outside every frame: to the export's catch
}

enum class Command { none, goTo, update, remove, rename, stop };

Command commandOf(const char* word) {
  if (same(word, "goto")) return Command::goTo;
  if (same(word, "update")) return Command::update;
  if (same(word, "delete")) return Command::remove;
  if (same(word, "rename")) return Command::rename;
  if (same(word, "stop")) return Command::stop;
  return Command::none;
}

// The operator of a version test applied to (left, right); raises 29 for a
// word that is no operator.
bool compare(const char* op, const VersionNumber& left, const VersionNumber& right) {
  if (same(op, "EqualTo")) return left == right;
  if (same(op, "NotEqualTo")) return left != right;
  if (same(op, "LessThan")) return left < right;
  if (same(op, "LessThanOrEqualTo")) return left <= right;
  if (same(op, "GreaterThan")) return left > right;
  if (same(op, "GreaterThanOrEqualTo")) return left >= right;
  refuse();
}

bool isOperator(const char* op) {
  for (const char* known :
       {"EqualTo", "NotEqualTo", "LessThan", "LessThanOrEqualTo", "GreaterThan", "GreaterThanOrEqualTo"})
    if (same(op, known)) return true;
  return false;
}
}  // namespace

xString UpdateScript::ReadKey(const char* section, const char* key) const {
  char value[kValueSize];
  IniReadString(scriptFile_, section, key, kKeyMissing, value, kValueSize);
  return xString(value);
}

xString UpdateScript::RequireKey(const char* section, const char* key) const {
  xString value = ReadKey(section, key);
  if (value == kKeyMissing) refuse();
  return value;
}

xFileSpec UpdateScript::RequireClientFile(const char* section, const char* key) const {
  const xString clientPath = RequireKey(section, key);
  xFileSpec file;
  if (!MakeClientFileSpec(program_, clientPath.c_str(), file)) {
    xSetErrorSubject(clientPath.c_str());
    refuse();
  }
  return file;
}

void UpdateScript::ExecuteScript(const xFileSpec& scriptFile) {
  scriptFile_ = scriptFile;
  char value[kValueSize];
  IniReadString(scriptFile_, kHeaderSection, "Script Version", kHeaderMissing, value, kValueSize);
  VersionNumber version;
  version.Parse(same(value, kHeaderMissing) ? "" : value);
  if (version != VersionNumber(1, 0, 0, VersionNumber::kUnset)) refuse();
  IniReadString(scriptFile_, kHeaderSection, "Show ID", kHeaderMissing, value, kValueSize);
  if (std::strcmp(value, "ZNT") != 0) refuse();
  IniReadString(scriptFile_, kHeaderSection, "Show Name", kHeaderMissing, value, kValueSize);
  stop_ = 0;
  sectionStack_.clear();
  sectionRuns_ = 0;
  ExecuteSection(kHeaderSection);
}

void UpdateScript::EnterSection(const char* section) {
  // A downloaded script must not run for ever nor recurse without bound: a
  // section that (through gotos or lists) runs itself again is a cycle, and
  // deep nesting or a vast expansion is refused as well.
  if (++sectionRuns_ > kMaxSectionRuns || static_cast<int32_t>(sectionStack_.size()) >= kMaxSectionDepth) refuse();
  for (const xString& open : sectionStack_)
    if (same(open.c_str(), section)) {
      xSetErrorSubject(section);
      refuse();
    }
  sectionStack_.push_back(xString(section));
}

void UpdateScript::ExecuteSection(const char* section) {
  xPumpMessage();
  if (stop_) return;
  EnterSection(section);
  if (ReadKey(section, "Command") != kKeyMissing) {
    Run(section);
  } else {
    // A list: "1 Goto", "2 Goto", ... up to the first missing number.
    for (int n = 1;; ++n) {
      if (n > 1) xPumpMessage();
      if (stop_) break;
      char key[24];
      std::snprintf(key, sizeof key, "%d Goto", n);
      const xString target = ReadKey(section, key);
      if (target == kKeyMissing) {
        if (n == 1) {
          xSetErrorSubject(section);
          refuse();  // neither a command nor a list: an empty or missing section
        }
        break;
      }
      ExecuteSection(target.c_str());
    }
  }
  sectionStack_.pop_back();
}

void UpdateScript::Run(const char* section) {
  const xString line = ReadKey(section, "Command");
  WordTokenizer words;
  words.Tokenize(line.c_str(), line.size());
  const char* first = words.GetWord(0);
  int commandAt = 0;
  if (same(first, "if")) {
    if (!EvaluateCondition(section, words, commandAt)) return;
  } else if (commandOf(first) == Command::none) {
    // "set" too: variables are not part of the language any more.
    refuse();
  }
  RunCommand(section, words, commandAt);
}

bool UpdateScript::EvaluateCondition(const char* section, const WordTokenizer& words, int& commandAt) {
  const char* subject = words.GetWord(1);
  const char* op = words.GetWord(2);
  if (same(subject, "client_path")) {
    const xFileSpec file = RequireClientFile(section, "Client Path");
    if (same(op, "Exists") || same(op, "DoesNotExist")) {
      commandAt = 4;
      const bool exists = xFileExists(file) != 0;
      return same(op, "Exists") ? exists : !exists;
    }
    if (!same(words.GetWord(3), "version") || !isOperator(op)) refuse();
    VersionNumber wanted;
    wanted.Parse(RequireKey(section, "Version").c_str());
    commandAt = 5;
    VersionNumber found;
    if (!GetUpdateFileVersion(file.path, file.path, found)) return false;
    return compare(op, found, wanted);
  }
  if (same(subject, "this")) {
    if (!same(words.GetWord(3), "version") || !isOperator(op)) refuse();
    VersionNumber wanted;
    wanted.Parse(RequireKey(section, "Version").c_str());
    int major = 0, minor = 0, build = 0, revision = 0;
    GetGameClientServices()->GetVersion(&major, &minor, &build, &revision);
    commandAt = 5;
    return compare(op, VersionNumber(major, minor, build, revision), wanted);
  }
  if (same(subject, "platform")) {
    const char* platform = words.GetWord(3);
    if (!same(platform, "Windows") && !same(platform, "Macintosh")) refuse();
    commandAt = 5;
    if (same(op, "EqualTo")) return same(platform, "Windows");
    if (same(op, "NotEqualTo")) return !same(platform, "Windows");
    refuse();
  }
  refuse();
}

void UpdateScript::RunCommand(const char* section, const WordTokenizer& words, int commandAt) {
  switch (commandOf(words.GetWord(commandAt))) {
    case Command::goTo:
      ExecuteSection(RequireKey(section, "Goto").c_str());
      break;
    case Command::update:
      RunUpdate(section, words, commandAt);
      break;
    case Command::remove:
      RunDelete(section);
      break;
    case Command::rename:
      RunRename(section);
      break;
    case Command::stop:
      stop_ = 1;
      break;
    default:
      refuse();
  }
}

void UpdateScript::RunUpdate(const char* section, const WordTokenizer& words, int commandAt) {
  UpdateRecord record;
  record.clientPath = RequireKey(section, "Client Path");
  const xString version = RequireKey(section, "Version");
  const xString priority = RequireKey(section, "Group Priority");
  const xString mandatory = RequireKey(section, "Mandatory");
  const xString size = ReadKey(section, "File Size Bytes");
  char folder[kValueSize];
  IniReadString(scriptFile_, kFoldersSection, version.c_str(), kKeyMissing, folder, kValueSize);
  if (same(folder, kKeyMissing)) refuse();
  // The folder goes into the request line as it stands.
  if (!IsVersionFolderUsable(folder)) {
    xSetErrorSubject(folder);
    refuse();
  }
  if (!MakeClientFileSpec(program_, record.clientPath.c_str(), record.localPath) ||
      !MakeDownloadFileSpec(record.localPath, record.downloadPath)) {
    xSetErrorSubject(record.clientPath.c_str());
    refuse();
  }
  xString remote = xString(folder) + "/" + record.clientPath;
  if (remote.size() >= kFileSpecSize) refuse();
  record.remotePath.Set(remote.c_str());
  // Groups are numbered from 0; a negative one is outside the format.
  record.priority = std::atoi(priority.c_str());
  if (record.priority < 0) refuse();
  const char flag = mandatory[0];
  if (flag == 't' || flag == 'T' || flag == '1') {
    record.mandatory = true;
  } else if (flag != 'f' && flag != 'F' && flag != '0') {
    refuse();
  }
  record.checkVersion = !same(words.GetWord(commandAt + 1), "dont_check_version");
  if (record.checkVersion) {
    // Only program and resource files carry versions. Found while the script
    // runs, so a background group can never end a game in progress for it.
    if (!HasVersionKind(record.localPath.path)) {
      xSetErrorSubject(record.localPath.path);
      xThrow(ERR_FILE_VERSION);
    }
    record.wanted.Parse(version.c_str());
  }
  record.size = size == kKeyMissing ? 0 : std::atoi(size.c_str());
  QueueUpdate(record);
}

void UpdateScript::RunDelete(const char* section) {
  const xFileSpec file = RequireClientFile(section, "Client Path");
  // The script runs at every start: a file already gone counts as deleted.
  if (xFileExists(file)) xFileDelete(file);
}

void UpdateScript::RunRename(const char* section) {
  const xFileSpec from = RequireClientFile(section, "Old Path");
  const xFileSpec to = RequireClientFile(section, "New Path");
  if (xFileRename(from, to)) return;
  // A rename never replaces its target, so from the second start on it finds
  // the target there: only an old file that stays without a new one fails.
  plat::debugTracef("UpdateScript: rename of %s to %s failed", from.path, to.path);
  if (xFileExists(from) && !xFileExists(to)) {
    xSetErrorSubject(from.path);
    refuse();
  }
}

void UpdateScript::QueueUpdate(const UpdateRecord& record) {
  auto at = pending_.begin();
  while (at != pending_.end() && at->priority <= record.priority) ++at;
  pending_.insert(at, record);
}
