#include "core/ZEVdownloadMgr.h"

#include <cctype>
#include <mutex>

#include "core/ShellFiles.h"
#include "core/ShellLog.h"
#include "core/ShellSettings.h"
#include "core/ShellStrings.h"
#include "core/Updater.h"
#include "plat/clock.h"
#include "plat/fileio.h"
#include "plat/tempdir.h"

#include <dirent.h>

namespace shell {
namespace {

// One sweep of leftover downloads at a time, process-wide.
std::mutex sweepLock;

// The downloads live in a folder of their own inside the user's private
// temporary folder, so the sweep can never take another program's files.
std::string DownloadFolder() {
  const std::string folder = plat::tempFolder();
  if (folder.empty()) return {};
  const std::string downloads = folder + "downloads/";
  (void)plat::createFolders(downloads);
  return plat::folderExists(downloads) ? downloads : std::string();
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

ZEVdownloadMgr::ZEVdownloadMgr(Updater& updater)
    : TConnectionMgr(2 * std::max(1, GetSimulDownloads()), 0), updater_(updater), expansion_(updater) {
  simultaneous_ = std::max(1, GetSimulDownloads());
  attemptLimit_ = std::max(1, GetDownloadAttempts());
  temporaryFolder_ = DownloadFolder();
  SweepTemporaryFiles(temporaryFolder_);
}

ZEVdownloadMgr::~ZEVdownloadMgr() {
  ZEVworkerThread::Stop(1000);
  expansion_.Stop(1000);
  // Closing now must not chain new downloads from the close hook.
  slots_.clear();
  CloseAll();
  SweepTemporaryFiles(temporaryFolder_);
}

void ZEVdownloadMgr::SweepTemporaryFiles(const std::string& folder) {
  if (folder.empty()) return;
  std::lock_guard<std::mutex> guard(sweepLock);
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) return;
  while (const dirent* item = ::readdir(directory)) {
    const std::string name = item->d_name;
    if (name.compare(0, 3, GetTempPrefix()) == 0) (void)plat::deleteFile(folder + name);
  }
  ::closedir(directory);
}

void ZEVdownloadMgr::AddUpdateServer(const zevauth::ServerAddress& server) { servers_.push_back(server); }

void ZEVdownloadMgr::SetUpdateBase(const std::string& base) {
  updateBase_.clear();
  if (base.empty() || !IsSeparator(base.front())) updateBase_ += '/';
  updateBase_ += base;
  if (!IsSeparator(updateBase_.back())) updateBase_ += '/';
}

void ZEVdownloadMgr::QueueFirstStage(const FileListEntry& entry) { firstStage_.push_back(entry); }
void ZEVdownloadMgr::QueueRequired(const FileListEntry& entry) { required_.push_back(entry); }
void ZEVdownloadMgr::QueueBackground(const FileListEntry& entry) { background_.push_back(entry); }

bool ZEVdownloadMgr::Start() { return ZEVworkerThread::Start(&ZEVdownloadMgr::ThreadMain, this); }

plat::DWORD ZEVdownloadMgr::ThreadMain(void* self) {
  auto* manager = static_cast<ZEVdownloadMgr*>(self);
  manager->running_ = true;
  manager->Run();
  manager->running_ = false;
  return 0;
}

std::string ZEVdownloadMgr::CompressedName(const std::string& name) {
  if (name.empty()) return name;
  std::string compressed = name;
  compressed.back() = '_';
  return compressed;
}

std::string ZEVdownloadMgr::RequestPath(const std::string& remoteName) const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string path = updateBase_;
  for (const char c : remoteName) {
    const auto byte = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    // A blank or control byte would break the request line, and "%", "?"
    // and "#" would name another resource: they travel escaped.
    if (byte <= 0x20 || byte >= 0x7f || byte == '%' || byte == '?' || byte == '#') {
      path += '%';
      path += kDigits[byte >> 4];
      path += kDigits[byte & 15];
    } else {
      path += static_cast<char>(byte);
    }
  }
  return path;
}

void ZEVdownloadMgr::Run() {
  if (servers_.empty()) return;
  uint64_t total = 0;
  for (const auto* list : {&firstStage_, &required_})
    for (const FileListEntry& entry : *list) total += static_cast<uint32_t>(entry.Size());
  const size_t count = firstStage_.size() + required_.size();
  updater_.StartProgress(static_cast<uint32_t>(total), LoadShellString(149), true);

  auto fail = [&] {
    updater_.EndProgress();
    updater_.OnDownloadsFinished(false);
  };
  // Stage 1: the first-stage files; stage 2: the other required ones.
  working_ = firstStage_;
  if (!RunList("required")) return fail();
  for (const DownloadErrorRecord& e : expansion_.Errors()) errors_.push_back(e);
  if (!errors_.empty()) {
    ShowErrors();
    return fail();
  }
  updater_.SetDetail(LoadShellString(149));
  working_ = required_;
  const bool ok = RunList("required");
  updater_.EndProgress();
  if (!ok) return updater_.OnDownloadsFinished(false);
  for (const DownloadErrorRecord& e : expansion_.Errors()) errors_.push_back(e);
  if (!errors_.empty()) {
    ShowErrors();
    return updater_.OnDownloadsFinished(false);
  }
  updater_.StartProgress(static_cast<uint32_t>(count), std::string(), false);
  updater_.SetStatus(LoadShellString(150), " ");
  updater_.EndProgress();
  updater_.OnDownloadsFinished(true);
}

void ZEVdownloadMgr::ShowErrors() {
  if (!errors_.empty()) updater_.ShowErrors(errors_);
}

uint32_t ZEVdownloadMgr::TransferredBytes() {
  uint32_t transferred = bytesDone_;
  for (connmgr::TConnection* conn : slots_)
    if (conn && conn->state != connmgr::CS_CLOSED && conn->state != connmgr::CS_CLOSED_BY_ERROR) {
      const int received = GetFileBytesReceived(conn);
      if (received > 0) transferred += static_cast<uint32_t>(received);
    }
  return transferred;
}

bool ZEVdownloadMgr::PollProgressOrCancel() {
  updater_.UpdateProgress(TransferredBytes(), expansion_.ExpandedBytes());
  if (ShouldRun() && updater_.ShouldContinue()) return true;
  expansion_.Stop(1000);
  expansion_.Clear();
  return false;
}

bool ZEVdownloadMgr::RunList(const std::string& label) {
  nextIndex_ = 0;
  temporaryPaths_.assign(working_.size(), std::string());
  slots_.assign(static_cast<size_t>(simultaneous_), nullptr);
  for (;;) {
    for (connmgr::TConnection*& slot : slots_) {
      if (slot || nextIndex_ >= working_.size()) continue;
      slot = StartDownload(nextIndex_, 0);
      ++nextIndex_;
    }
    Pump();
    if (!PollProgressOrCancel()) return false;
    bool busy = nextIndex_ < working_.size();
    for (connmgr::TConnection* conn : slots_)
      busy = busy || (conn && conn->state != connmgr::CS_CLOSED && conn->state != connmgr::CS_CLOSED_BY_ERROR);
    if (!busy) break;
    // Wait for the sockets rather than the whole pass period: a finished
    // file chains the next one at once.
    WaitForActivity(passPeriod);
  }
  const std::string format = LoadShellString(151);
  char detail[256];
  std::snprintf(detail, sizeof detail, format.c_str(), label.c_str());
  updater_.SetDetail(detail);
  // No file may have arrived: the thread still has to take the marker. It is
  // made sure of before the marker goes in, since a running thread may take
  // the marker and end at once, and a thread started after that would wait
  // for a marker that never comes.
  if (!expansion_.IsRunning()) expansion_.Start(plat::THREAD_PRIORITY_NORMAL);
  expansion_.QueueEndMarker();
  while (expansion_.Wait(100) == plat::WAIT_TIMEOUT)
    if (!PollProgressOrCancel()) return false;
  updater_.UpdateProgress(TransferredBytes(), expansion_.ExpandedBytes());
  expansion_.Stop(1000);
  expansion_.Clear();
  return true;
}

connmgr::TConnection* ZEVdownloadMgr::StartDownload(size_t index, int lastError) {
  FileListEntry& entry = working_[index];
  const std::string alternate = CompressedName(entry.Name());
  const uint32_t a = attempts_.count(alternate) ? attempts_[alternate] : 0;
  const uint32_t p = attempts_.count(entry.Name()) ? attempts_[entry.Name()] : 0;
  // The compressed form first; then the two forms take turns.
  const std::string remote = p >= a ? alternate : entry.Name();
  const auto found = attempts_.find(remote);
  uint32_t value = 0;
  if (found != attempts_.end()) {
    uint32_t server = found->second & 0xFFFF, attempt = found->second >> 16;
    if (server + 1 < servers_.size()) {
      ++server;
    } else {
      server = 0;
      if (attempt + 1 >= static_cast<uint32_t>(attemptLimit_)) {
        errors_.push_back({remote, lastError, kPhaseDownload});
        if (!temporaryPaths_[index].empty()) (void)plat::deleteFile(temporaryPaths_[index]);
        temporaryPaths_[index].clear();
        return nullptr;
      }
      ++attempt;
    }
    value = attempt << 16 | server;
  }
  attempts_[remote] = value;
  const zevauth::ServerAddress& server = servers_[value & 0xFFFF];

  // A download that cannot start is recorded, not dropped: the error
  // dialog tells the user which file is missing.
  const std::string temporary = temporaryFolder_.empty() ? std::string() : MakeTempFileName(temporaryFolder_, remote);
  if (temporary.empty()) {
    errors_.push_back({remote, connmgr::E_FILEOPEN, kPhaseDownload});
    return nullptr;
  }
  if (!temporaryPaths_[index].empty() && temporaryPaths_[index] != temporary)
    (void)plat::deleteFile(temporaryPaths_[index]);
  temporaryPaths_[index] = temporary;
  entry.SetStartTick(plat::tickCount());
  // DownloadTimeout bounds the connect and every silence of the server
  // after it, so a stalled server ends in the retry rule, never in a hang.
  connectTimeout = static_cast<uint32_t>(std::max(1, GetDownloadTimeout())) * 1000u;
  receiveTimeout = connectTimeout;
  connmgr::TConnection* conn = GetFile(server.host.c_str(), static_cast<uint16_t>(server.port), static_cast<int>(index),
                                       RequestPath(remote).c_str(), temporary.c_str());
  if (!conn) {
    errors_.push_back({remote, LastResult(), kPhaseDownload});
    (void)plat::deleteFile(temporary);
    temporaryPaths_[index].clear();
  }
  return conn;
}

int ZEVdownloadMgr::SlotOf(const connmgr::TConnection* conn) const {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i] == conn) return static_cast<int>(i);
  return -1;
}

void ZEVdownloadMgr::HandToExpansion(size_t index) {
  if (!expansion_.IsRunning()) expansion_.Start(plat::THREAD_PRIORITY_NORMAL);
  expansion_.Enqueue(temporaryPaths_[index], working_[index], 0);
  temporaryPaths_[index].clear();  // the expansion deletes it now
}

void ZEVdownloadMgr::OnClose(connmgr::TConnection* conn) {
  // Only the transfers this run started: a connection that failed inside
  // GetFile is closed before any slot holds it.
  const int slot = SlotOf(conn);
  if (slot < 0) return;
  const size_t index = static_cast<size_t>(GetTag(conn));
  if (index >= working_.size()) return;
  if (conn->state == connmgr::CS_CLOSING) {
    const int status = GetFileStatus(conn);
    const int received = GetFileBytesReceived(conn);
    // A reply cut short, silent too long or with a bad length is no file:
    // it is fetched again like a failure.
    if (GetFileComplete(conn)) {
      bytesDone_ += static_cast<uint32_t>(received);
      HandToExpansion(index);
      slots_[slot] = nextIndex_ < working_.size() ? StartDownload(nextIndex_++, 0) : nullptr;
    } else {
      slots_[slot] = StartDownload(index, status == 200 || status <= 0 ? 5 : status);
    }
  } else if (conn->state == connmgr::CS_CLOSED_BY_ERROR) {
    slots_[slot] = StartDownload(index, 5);
  }
}

}  // namespace shell
