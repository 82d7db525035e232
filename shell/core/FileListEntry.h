#pragma once
// FileListEntry: one line of files.lst (name, options, size, date and time)
// and the rule that tells whether the installed file is that version.
//
// Line format: tokens split like a command line (CommandLine.h), a line with
// an odd number of double quotes rejected; the name, then options (tokens
// beginning with "-", only among those that leave two tokens after them),
// then size, date and time; further tokens ignored. Options: "-B" background,
// "-R" first stage, "-P" accepted, "-" and a digit the type digit (last wins);
// others ignored; case counts. A line that does not fit gives the empty entry
// (empty name, size 0, empty timestamp, type digit 0, both flags false).
//
// A name that could leave the shell folder (absolute, a drive letter, "..",
// see SafeRelativePath.h) is refused: the line gives the empty entry, and
// Refused() tells it apart from a line that was merely malformed.
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

class FileListEntry {
 public:
  FileListEntry() = default;
  // Parses one line (a trailing CR or LF is white space).
  explicit FileListEntry(std::string_view line);
  // An entry made by the program itself (not parsed from a server's line).
  FileListEntry(std::string name, int32_t size, std::string timestamp);

  const std::string& Name() const { return name_; }
  int32_t Size() const { return size_; }
  const std::string& Timestamp() const { return timestamp_; }
  char TypeDigit() const { return typeDigit_; }
  uint32_t StartTick() const { return startTick_; }
  void SetStartTick(uint32_t tick) { startTick_ = tick; }
  bool FirstStage() const { return firstStage_; }
  bool Background() const { return background_; }
  bool Empty() const { return name_.empty(); }
  // The line named a file outside the shell folder.
  bool Refused() const { return refused_; }

  // The shell folder (with its trailing separator) followed by the name.
  std::string LocalPath() const;
  // The file exists, its size (low 32 bits) is Size(), and its dates.ini
  // record is Timestamp() exactly.
  bool IsUpToDate() const;

 private:
  std::string name_;
  int32_t size_ = 0;
  std::string timestamp_;
  char typeDigit_ = 0;
  uint32_t startTick_ = 0;
  bool firstStage_ = false;
  bool background_ = false;
  bool refused_ = false;
};

}  // namespace shell
