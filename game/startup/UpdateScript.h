#pragma once
// Brings the game's data files up to date before play. Downloads the update
// script (UpdateScript.ini) from the content servers of the DispatchInfo,
// runs it (sections of commands that test files, versions and the platform,
// then update, delete, rename, goto or stop), and downloads the updates group
// after group, by priority, each into a ".upd" copy beside its file that the
// resource manager swaps in later.
//
// ET_Start (0 a pointer to the DispatchInfo) starts; ET_UpdateDownloading
// tells the parent that it must wait for mandatory files; ET_UpdateDone,
// posted once, when the last group holding a mandatory file is complete (or
// at once when there is none), lets the game start. Later groups go on in
// the background. Failures before ET_UpdateDone raise 29 (31 for a version
// kind the game cannot read, 12005 for a delete that fails); a background
// download that fails afterwards is traced and dropped, to be tried again
// at the next start. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "duvo/io/xFileSpec.h"
#include "game/startup/HttpTransfer.h"
#include "game/startup/UpdateRecord.h"

struct DispatchInfo;
class WordTokenizer;

class UpdateScript : public EventHandler {
 public:
  static constexpr uint32_t kInactivityLimitMs = 70000;
  static constexpr int32_t kScriptSteps = 20;
  // Downloads of one group running at once; the rest wait their turn, so a
  // group of any size fits the transfer's request queue.
  static constexpr int32_t kParallelDownloads = 32;
  // Bounds of a script's own structure.
  static constexpr int32_t kMaxSectionDepth = 32;
  static constexpr int32_t kMaxSectionRuns = 10000;
  static constexpr const char* kScriptFileName = "UpdateScript.ini";

  explicit UpdateScript(EventHandler* parent);
  ~UpdateScript() override;

  // Creates the transfer with the user agent.
  void SetUserAgent(const char* userAgent);
  // The program file whose folder holds the game's files (by default the
  // library's own file).
  void SetProgramFileSpec(const xFileSpec& spec) { program_ = spec; }
  const xFileSpec& GetProgramFileSpec() const { return program_; }

  int HandleEvent(Msg& event) override;

  // Reads the script file's header and runs section "Update Script",
  // queueing updates (no download starts). Raises as described above.
  void ExecuteScript(const xFileSpec& scriptFile);
  // Runs `section`: its command, or the sections its "%d Goto" keys name.
  void ExecuteSection(const char* section);
  // Runs the command line of `section`.
  void Run(const char* section);
  void QueueUpdate(const UpdateRecord& record);

  const xList<UpdateRecord>& GetPending() const { return pending_; }
  bool IsUpdateDoneSent() const { return updateDoneSent_; }
  // Nothing is left to download (every group is complete).
  bool IsFinished() const { return pending_.empty() && active_.empty(); }
  HttpTransfer* GetTransfer() const { return transfer_; }

 private:
  void OnStart(const Msg& event);
  void OnTransferStatus(const Msg& event);
  void RunScript();
  // Moves group after group from pending to active, starts downloads, and
  // completes groups until one is still downloading or none is left.
  void ProcessGroups();
  void StartWaitingDownloads();
  bool IsCurrent(const UpdateRecord& record) const;
  // A download that ended with its copy in place: checked, then done.
  void CompleteUpdate(int32_t request);
  // A download that failed: raises 29 before ET_UpdateDone, else drops it.
  void FailDownload(xList<UpdateRecord>::iterator record, const char* why);
  void PostReplacements();
  void FinishMandatoryPhase();
  bool HasMandatoryLeft() const;
  // Does the copy hold what the script names (version, size)?
  bool CopyMatches(const UpdateRecord& record) const;

  // Command pieces (UpdateScriptCommands.cpp).
  xString ReadKey(const char* section, const char* key) const;
  xString RequireKey(const char* section, const char* key) const;
  xFileSpec RequireClientFile(const char* section, const char* key) const;
  bool EvaluateCondition(const char* section, const WordTokenizer& words, int& commandAt);
  void RunCommand(const char* section, const WordTokenizer& words, int commandAt);
  void RunUpdate(const char* section, const WordTokenizer& words, int commandAt);
  void RunDelete(const char* section);
  void RunRename(const char* section);
  void EnterSection(const char* section);

  HttpTransfer* transfer_ = nullptr;
  xFileSpec program_;
  xFileSpec scriptFile_;   // the script being run
  xFileSpec localScript_;  // where the script is downloaded
  xList<UpdateRecord> pending_;
  xList<UpdateRecord> active_;
  xList<UpdateRecord> done_;
  int32_t scriptRequest_ = 0;
  int16_t firstData_ = 0;
  int16_t stop_ = 0;
  int32_t group_ = 0;
  int32_t downloading_ = 0;
  bool updateDoneSent_ = false;
  bool mandatoryPhase_ = false;  // ET_UpdateDownloading was posted
  xVector<xString> sectionStack_;
  int32_t sectionRuns_ = 0;
};
