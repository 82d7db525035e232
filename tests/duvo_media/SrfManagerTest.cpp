// The resource manager: finding entries, users and open files, swapping in
// replacements (with users that keep their entry and with failing renames),
// and version stamps.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "RecordingHandler.h"
#include "SrfFixture.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMemory.h"
#include "duvo/media/FourCharTag.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/SrfManager.h"
#include "duvo/media/VersionNumber.h"
#include "duvo/media/xResource.h"
#include "plat/fileio.h"

namespace {

// Tests one SrfManager over a private folder that holds a small ChatBox.srf whose only resource
// says "old". Files and resources are entries known by an int32_t index, and the file's two
// resource entries have it as their parent. User objects hold entries and record the release and
// restore messages they get, while slurp reads the disk to show which bytes ended up under which
// name. The swap tests tell originals from replacements by words such as "old" and "new", and make
// renames fail through a function the manager lets them set.
constexpr uint32_t kText = MakeFourCharTag('T', 'e', 'x', 't');

// The message's pointer parameter carries the entry index itself, not an address. Going through
// intptr_t makes the narrowing to 32 bits explicit; a direct cast would not compile where pointers
// are wider.
int32_t indexOf(const Msg& m) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(m.GetParamPointer(0))); }

// A user that lets go when asked, unless told to keep the entry.
class User : public RecordingHandler {
 public:
  // The release request is answered inside the handler, so Release runs while the manager is still
  // in the middle of its swap. A keeper notes the request but does not call Release, which leaves
  // it counted as a user. The lambda captures this, so a User must stay where it was built.
  User(SrfManager& manager, bool keep) : RecordingHandler(nullptr), manager_(manager), keep_(keep) {
    onEvent = [this](Msg& m) {
      if (m.GetCode() == ET_ResourceRelease) {
        asked.push_back(indexOf(m));
        if (!keep_) manager_.Release(indexOf(m), this);
      }
    };
  }
  // Restore messages wait in the queue until this drains it, whereas release requests are handled
  // on arrival. Other messages are dropped on the way, and a second call returns only what came in
  // since the first.
  std::vector<int32_t> restored() {
    std::vector<int32_t> out;
    Msg m;
    while (RemoveHeadEventQueue(&m) != 0) {
      if (m.GetCode() == ET_ResourceRestore) out.push_back(indexOf(m));
    }
    return out;
  }
  // Entry indices in the order the manager asked for them; nothing clears the list, so it covers
  // the user's whole life.
  std::vector<int32_t> asked;

 private:
  SrfManager& manager_;
  bool keep_;
};

// A file that cannot be opened reads as an empty string, so a search for its expected word fails
// instead of passing by accident. The extra parentheses keep the line from being parsed as a
// function declaration.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SrfManagerTest : public SrfFixture {
 protected:
  // The base class must start the file layer first. The current folder then moves to the private
  // one, because entries, replacements and the backup are named by relative paths here. The
  // entries are registered before ChatBox.srf is written, so registering does not need the file on
  // disk.
  void SetUp() override {
    SrfFixture::SetUp();
    xSetCurrentFolder(folder_.str().c_str());
    manager_ = std::make_unique<SrfManager>(nullptr);
    manager_->Reserve();
    file_ = manager_->AddSrfFile("ChatBox.srf", "ChatBox.srf", nullptr);
    // The file written below has no 'off4' resource: this entry exists only in the manager's
    // table, for lookups by type and id.
    picture_ = manager_->RegisterId(1000, "off4", file_);
    words_ = manager_->RegisterId(1000, "Text", file_);
    write("ChatBox.srf", srftool::buildSrf({resource("Text", 1000, "old")}));
  }
  // The manager goes first, while the file layer still runs. The rename function is static and
  // would outlive the test, so it is reset here too, in case a failed ASSERT left the faulty one
  // in place.
  void TearDown() override {
    manager_.reset();
    SrfManager::SetRenameFunction(nullptr);
    xSetCurrentFolder(nullptr);
    SrfFixture::TearDown();
  }
  std::unique_ptr<SrfManager> manager_;
  int32_t file_ = -1, picture_ = -1, words_ = -1;
};

TEST_F(SrfManagerTest, FindsByNameAndType) {
  EXPECT_EQ(SrfManager::Get(), manager_.get());
  EXPECT_EQ(manager_->FindSrfFile("chatbox.SRF"), file_);
  // The name matches but the type does not, and both must.
  EXPECT_EQ(manager_->Find("chatbox.SRF", "off4"), -1);
  EXPECT_EQ(manager_->FindResourceById(1000, "Text"), words_);
  EXPECT_EQ(manager_->FindResourceById(1000, "off4"), picture_);
  // A resource registered by id is found by FindResourceById, not by passing its bracketed number
  // to Find.
  EXPECT_EQ(manager_->Find("<01000>", "off4"), -1);
  EXPECT_EQ(manager_->FindType("off4"), picture_);
  EXPECT_EQ(manager_->FindNextOfType(picture_), -1);
  EXPECT_EQ(manager_->GetParent(words_), file_);
  // Negative ids survive the round trip. Since -1 also means "not a numbered name", that result
  // cannot be told from an id of -1.
  EXPECT_EQ(SrfManager::ParseNumberedName(SrfManager::NumberedName(-5).c_str()), -5);
  EXPECT_EQ(SrfManager::ParseNumberedName("<24300>"), 24300);
  EXPECT_EQ(SrfManager::ParseNumberedName("ChatBox.srf"), -1);
  EXPECT_EQ(SrfManager::ParseNumberedName(""), -1);
  EXPECT_EQ(SrfManager::TypeTag("Mn01"), MakeFourCharTag('M', 'n', '0', '1'));
  EXPECT_EQ(SrfManager::TypeTag("SrfFile"), 0u);
  // The backup name keeps the folder part of the path, so it always lands beside the file being
  // swapped.
  EXPECT_EQ(SrfManager::TempFilePathBeside("Srf\\ChatBox.srf"), "Srf\\TempFile.tmp");
  EXPECT_EQ(SrfManager::TempFilePathBeside("ChatBox.srf"), "TempFile.tmp");
}

TEST_F(SrfManagerTest, FileStaysOpenWhileAnyUserHoldsIt) {
  User a(*manager_, false), b(*manager_, false), stranger(*manager_, false);
  SrfFileTable* table = manager_->Open(words_, &a);
  ASSERT_NE(table, nullptr);
  // Both users get the same table, with the file in slot 0.
  EXPECT_EQ(manager_->Open(words_, &b), table);
  EXPECT_EQ(table->IsOpen(0), 1);
  void* block = nullptr;
  ASSERT_EQ(xGuard([&] { block = table->LoadResource(kText, 1000, 0); }), 0);
  EXPECT_EQ(text(block, 3), "old");
  xFreeResource(block);
  // Releasing for someone who never held the entry changes nothing: the count stays at 2 and the
  // file stays open for a and b.
  manager_->Release(words_, &stranger);
  EXPECT_EQ(manager_->GetUserCount(words_), 2);
  manager_->Release(words_, &a);
  EXPECT_EQ(table->IsOpen(0), 1);
  manager_->Release(words_, &b);
  // The count went from 2 to 1 to 0, and only the last release closed the file. The table object
  // itself is still there to be asked.
  EXPECT_EQ(table->IsOpen(0), 0);
}

TEST_F(SrfManagerTest, MissingFileShowsAtTheFirstLoad) {
  int32_t lost = manager_->AddSrfFile("Lost.srf", "Lost.srf", nullptr);
  int32_t inside = manager_->RegisterId(5, "Text", lost);
  User a(*manager_, false);
  SrfFileTable* table = manager_->Open(inside, &a);
  // A table comes back even though Lost.srf does not exist, so a non-null result does not prove
  // that the file can be read. The error is raised by the load and returned by xGuard.
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(xGuard([&] { table->LoadResource(kText, 5, 0); }), ERR_RESOURCE_MISSING);
  manager_->Release(inside, &a);
}

TEST_F(SrfManagerTest, SwapPutsTheReplacementInPlace) {
  User a(*manager_, false), b(*manager_, false);
  manager_->Open(words_, &a);
  // b holds the file entry and a holds a resource inside it. A swap must free both, and each is
  // asked, and later told to restore, with the index it holds itself.
  manager_->AddUser(file_, &b);
  write("new.srf", srftool::buildSrf({resource("Text", 1000, "new")}));
  manager_->SetReplacement(file_, "new.srf");
  manager_->ApplyReplacements();
  // An empty path means no swap is waiting; it is cleared once the replacement is in place.
  EXPECT_EQ(manager_->GetReplacementPath(file_), "");
  EXPECT_EQ(b.asked, std::vector<int32_t>{file_});
  EXPECT_EQ(a.asked, std::vector<int32_t>{words_});
  EXPECT_EQ(a.restored(), std::vector<int32_t>{words_});
  EXPECT_EQ(b.restored(), std::vector<int32_t>{file_});
  EXPECT_NE(slurp(folder_.file("ChatBox.srf")).find("new"), std::string::npos);
  EXPECT_FALSE(plat::fileExists(folder_.file("new.srf")));
  EXPECT_FALSE(plat::fileExists(folder_.file("TempFile.tmp")));
}

TEST_F(SrfManagerTest, AUserThatKeepsItsEntryStopsTheSwap) {
  User first(*manager_, false), keeper(*manager_, true), third(*manager_, false);
  manager_->AddUser(file_, &first);
  manager_->Open(words_, &keeper);
  manager_->Open(words_, &third);
  write("new.srf", srftool::buildSrf({resource("Text", 1000, "new")}));
  manager_->SetReplacement(file_, "new.srf");
  manager_->ApplyReplacements();
  // Users are asked in turn: first lets go, keeper refuses, and the swap stops before third. Only
  // first gets a restore message, since the other two never gave up their entries.
  EXPECT_EQ(first.restored(), std::vector<int32_t>{file_});
  EXPECT_TRUE(keeper.restored().empty());
  EXPECT_TRUE(third.asked.empty());
  // The request stays recorded, so a later ApplyReplacements can try again.
  EXPECT_EQ(manager_->GetReplacementPath(file_), "new.srf");
  EXPECT_NE(slurp(folder_.file("ChatBox.srf")).find("old"), std::string::npos);
}

TEST_F(SrfManagerTest, SwapWithoutAnOldFileOrAReplacement) {
  // With no old file there is nothing to back up, and the replacement still moves into place.
  std::remove(folder_.file("ChatBox.srf").c_str());
  write("new.srf", srftool::buildSrf({resource("Text", 1000, "new")}));
  manager_->SetReplacement(file_, "new.srf");
  manager_->ApplyReplacements();
  EXPECT_EQ(manager_->GetReplacementPath(file_), "");
  EXPECT_NE(slurp(folder_.file("ChatBox.srf")).find("new"), std::string::npos);

  // A replacement that does not exist must not cost the current file: "new" stays in place and the
  // request stays pending.
  manager_->SetReplacement(file_, "vanished.srf");
  manager_->ApplyReplacements();
  EXPECT_EQ(manager_->GetReplacementPath(file_), "vanished.srf");
  EXPECT_NE(slurp(folder_.file("ChatBox.srf")).find("new"), std::string::npos);
}

// Renames that fail on cue: the n-th call (from 1) and every call after `failFrom`.
int gRenameCalls = 0;
// 0 turns this off, because the counter is raised before the comparison and so starts at 1.
int gFailCall = 0;
// The call with this number fails as well: with 2, call 1 works and calls 2, 3 and so on fail.
// 1000 is beyond what these tests reach.
int gFailFrom = 1000;
// A nonzero result reports failure, and the files are then untouched. Failed calls count too, so
// the counter must be reset before each scenario.
int faultyRename(const char* from, const char* to) {
  ++gRenameCalls;
  if (gRenameCalls == gFailCall || gRenameCalls >= gFailFrom) return 5;
  return plat::renameNoReplace(from, to);
}

TEST_F(SrfManagerTest, FailedRenamesRollBack) {
  write("new.srf", srftool::buildSrf({resource("Text", 1000, "new")}));
  SrfManager::SetRenameFunction(faultyRename);
  // Second rename (replacement into place) fails: the old file comes back.
  gRenameCalls = 0;
  // The swap renames in this order: original to backup, replacement to original, and on failure
  // backup to original. Here call 2 fails and call 3 undoes call 1.
  gFailCall = 2;
  gFailFrom = 1000;
  manager_->SetReplacement(file_, "new.srf");
  manager_->ApplyReplacements();
  EXPECT_EQ(manager_->GetReplacementPath(file_), "new.srf");
  EXPECT_NE(slurp(folder_.file("ChatBox.srf")).find("old"), std::string::npos);
  EXPECT_TRUE(plat::fileExists(folder_.file("new.srf")));
  // The rollback fails too: the original survives as the backup, and the
  // next swap puts it back before anything else instead of deleting it.
  gRenameCalls = 0;
  gFailCall = 0;
  // Now call 1 moves the original away and calls 2 and 3 both fail, leaving no ChatBox.srf at all.
  gFailFrom = 2;
  manager_->ApplyReplacements();
  EXPECT_FALSE(plat::fileExists(folder_.file("ChatBox.srf")));
  EXPECT_NE(slurp(folder_.file("TempFile.tmp")).find("old"), std::string::npos);
  gRenameCalls = 0;
  gFailFrom = 1000;
  SrfManager::SetRenameFunction(nullptr);
  // Without new.srf the swap cannot go through, so a ChatBox.srf that reappears can only have come
  // from the backup.
  std::remove(folder_.file("new.srf").c_str());
  manager_->ApplyReplacements();  // the replacement is gone: only the recovery happens
  EXPECT_NE(slurp(folder_.file("ChatBox.srf")).find("old"), std::string::npos);
}

// Two files in one folder share its TempFile.tmp: a second file's swap must
// not delete the original the first one's failed rollback left there.
TEST_F(SrfManagerTest, ANeighboursSwapPutsBackTheOriginalLeftAsTheBackup) {
  int32_t other = manager_->AddSrfFile("Other.srf", "Other.srf", nullptr);
  write("Other.srf", srftool::buildSrf({resource("Text", 1, "other old")}));
  write("new.srf", srftool::buildSrf({resource("Text", 1000, "new")}));
  write("other-new.srf", srftool::buildSrf({resource("Text", 1, "other new")}));
  // ChatBox.srf goes to the backup, then the replacement and the rollback fail.
  SrfManager::SetRenameFunction(faultyRename);
  gRenameCalls = 0;
  gFailCall = 0;
  gFailFrom = 2;
  manager_->SetReplacement(file_, "new.srf");
  // Swaps this one entry instead of applying all replacements, so that ChatBox.srf's pending swap
  // stays out of the second step below.
  manager_->SwapFile(file_);
  ASSERT_FALSE(plat::fileExists(folder_.file("ChatBox.srf")));
  ASSERT_NE(slurp(folder_.file("TempFile.tmp")).find("old"), std::string::npos);

  SrfManager::SetRenameFunction(nullptr);
  manager_->SetReplacement(other, "other-new.srf");
  // The backup name is still taken by ChatBox.srf's original, which has to go home before
  // Other.srf can use it.
  manager_->SwapFile(other);
  EXPECT_NE(slurp(folder_.file("ChatBox.srf")).find("old"), std::string::npos);
  EXPECT_NE(slurp(folder_.file("Other.srf")).find("other new"), std::string::npos);
  EXPECT_FALSE(plat::fileExists(folder_.file("TempFile.tmp")));
  EXPECT_EQ(manager_->GetReplacementPath(file_), "new.srf");  // still waiting for its own swap
}

// After a crash between the moves nothing is recorded: the original goes back
// to the one file of the folder that is missing, and stays put when several
// are missing.
TEST_F(SrfManagerTest, AtStartUpTheBackupGoesBackToTheOnlyMissingFile) {
  manager_->AddSrfFile("Other.srf", "Other.srf", nullptr);
  write("Other.srf", srftool::buildSrf({resource("Text", 1, "other")}));
  // Leaves the folder as a crash after the first move would, with the manager knowing nothing of
  // it.
  std::rename(folder_.file("ChatBox.srf").c_str(), folder_.file("TempFile.tmp").c_str());
  manager_->RecoverSwapBackups();
  EXPECT_NE(slurp(folder_.file("ChatBox.srf")).find("old"), std::string::npos);
  EXPECT_FALSE(plat::fileExists(folder_.file("TempFile.tmp")));

  // Lost.srf was never written, so once ChatBox.srf is moved away two files are missing and the
  // backup could belong to either.
  int32_t lost = manager_->AddSrfFile("Lost.srf", "Lost.srf", nullptr);
  std::rename(folder_.file("ChatBox.srf").c_str(), folder_.file("TempFile.tmp").c_str());
  manager_->RecoverSwapBackups();
  EXPECT_FALSE(plat::fileExists(folder_.file("ChatBox.srf")));
  EXPECT_NE(slurp(folder_.file("TempFile.tmp")).find("old"), std::string::npos);
  // A swap in that folder keeps its hands off the backup as well.
  write("lost-new.srf", srftool::buildSrf({resource("Text", 1, "found")}));
  manager_->SetReplacement(lost, "lost-new.srf");
  manager_->ApplyReplacements();
  // lost-new.srf does exist, so it is the unclaimed backup that holds the swap up, and the request
  // stays pending.
  EXPECT_EQ(manager_->GetReplacementPath(lost), "lost-new.srf");
  EXPECT_NE(slurp(folder_.file("TempFile.tmp")).find("old"), std::string::npos);
}

TEST_F(SrfManagerTest, RunningOutOfMemoryRaisesOneAndAddsNothing) {
  int32_t before = manager_->GetEntryCount();
  // Makes the next allocation fail; -1 below switches this off again before anything else needs
  // memory. The long name forces the string onto the heap.
  xMemFailAfter(0);
  EXPECT_EQ(xGuard([&] { manager_->AddSrfFile("A file name too long to fit a short string.srf", "x.srf", nullptr); }),
            ERR_NO_MEMORY);
  xMemFailAfter(-1);
  EXPECT_EQ(manager_->GetEntryCount(), before);
}

TEST_F(SrfManagerTest, VersionStamps) {
  write("v4.srf", srftool::buildSrf({resource("Ver ", 1, "1.2.3.4")}));
  write("v3.srf", srftool::buildSrf({resource("Ver ", 1, "2.5.7")}));
  write("none.srf", srftool::buildSrf({resource("Text", 1, "x")}));
  write("junk.srf", {'j', 'u', 'n', 'k', 0, 0, 0, 0, 0, 0, 0, 0});
  VersionNumber v;
  EXPECT_TRUE(GetSrfVersion(folder_.file("v4.srf").c_str(), v));
  EXPECT_STREQ(v.Format(), "1.2.3.4");
  EXPECT_TRUE(GetSrfVersion("v3.srf", v));  // by name on the search path
  EXPECT_STREQ(v.Format(), "2.5.7");
  // v still held revision 4 from the file before, so a three-part stamp must reset it.
  EXPECT_EQ(v.Revision(), VersionNumber::kUnset);
  // A readable file without a stamp succeeds with 0.0.0, while junk fails with the same text. Only
  // the return value tells them apart.
  EXPECT_TRUE(GetSrfVersion("none.srf", v));
  EXPECT_STREQ(v.Format(), "0.0.0");
  EXPECT_FALSE(GetSrfVersion("junk.srf", v));
  EXPECT_STREQ(v.Format(), "0.0.0");
  EXPECT_FALSE(CanReadSrfFile("absent.srf"));
  EXPECT_TRUE(CanReadSrfFile("v4.srf"));
}

}  // namespace
