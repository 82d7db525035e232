/*
 * Tests the game library's start and stop calls from the view of a host that owns a parent window.
 * The fixture starts the library with fake shell callbacks and an application that the tests steer
 * through atomics, because its code runs on the game thread. Tests set a code or a flag, pump
 * messages on their own thread until a counter, a quit message or a message box shows the effect,
 * then check it. The started state outlives a game that ended by itself, so a stop has to come
 * before the next start.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ParentWindow.h"
#include "PumpHelpers.h"
#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMemory.h"
#include "game/core/ClientDLL.h"
#include "game/core/ClientDLLstartRecord.h"
#include "game/core/EntryPoints.h"
#include "game/core/GameThread.h"
#include "game/core/XApplication.h"
#include "plat/display.h"
#include "plat/instance_lock.h"
#include "plat/module.h"
#include "plat/msgbox.h"
#include "plat/path.h"
#include "plat/thread.h"

namespace {

// What the fake shell answers.
const char* ageAnswer = "30";
const char* userIdAnswer = "4711";
std::vector<std::string> questions;

// Logs the name before answering, so a test can check which questions were asked and in what
// order. The answers may be set to null, which the library treats differently from an empty
// string.
const char* queryValue(const char* name) {
  questions.push_back(name);
  std::string key = name;
  if (key == "age") return ageAnswer;
  if (key == "userid") return userIdAnswer;
  return "";
}

uint32_t transformValue(uint32_t value) { return value ^ 0x5A5A5A5Au; }

// The application the game thread runs in these tests, steered by the test.
std::atomic<int> starts{0};
// Counts constructed applications, while starts counts Start calls. Comparing the two tells a
// second pass of the same application (1 created, 2 starts) from a fresh library start (2 and 2).
std::atomic<int> created{0};
std::atomic<int16_t> raiseNext{0};
std::atomic<int16_t> handleNext{0};
std::atomic<bool> blockInRunStep{false};
std::atomic<bool> blocking{false};

class SteeredApplication : public XApplication {
 public:
  SteeredApplication() { ++created; }
  void Start() override { ++starts; }
  void RunStep() override {
    // Holds the game thread here until the test clears the flag. Setting blocking inside the loop
    // proves the thread is really stuck, not merely about to be.
    while (blockInRunStep.load()) {
      blocking = true;
      plat::sleepMilliseconds(1);  // stands for a game thread stuck in a long operation
    }
    blocking = false;
    // The exchange reads and clears the code in one atomic step, so a code set once by the test is
    // thrown by one step only and does not hit the pass that follows.
    if (int16_t code = raiseNext.exchange(0)) xThrow(code);
    // A guarded function that handles an error leaves its code behind.
    if (int16_t code = handleNext.exchange(0)) {
      EXPECT_EQ(xGuard([code] { xThrow(code); }), code);
    }
  }
  void Restart() override {}
  void Close() override {}
  void Activate(int16_t) override {}
  void Escape() override {}
};

XApplication* makeSteered() { return new SteeredApplication; }

class EntryPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
    plat::resetMessageBoxAutomation();
    xSetApplicationFactory(&makeSteered);
    ageAnswer = "30";
    userIdAnswer = "4711";
    questions.clear();
    starts = 0;
    created = 0;
    raiseNext = 0;
    handleNext = 0;
    blockInRunStep = false;
  }
  // The block is lifted first so that a stuck thread can end while the stop waits for it. The
  // factory is removed only after the stop, and the parent window, a fixture member, outlives
  // both.
  void TearDown() override {
    blockInRunStep = false;
    xMemFailAfter(-1);
    ClientDLLstop();
    xSetStopTimeout(30000);
    xSetApplicationFactory(nullptr);
    plat::resetMessageBoxAutomation();
  }
  // Returns the library's start id, or 0 when the start is refused. Old messages are drained
  // first, so that a later WaitForQuit does not take the quit message of an earlier run for its
  // own.
  int Start(const char* nickname, const void* login = "cert", int32_t loginLength = 4) {
    DrainMessages();
    return ClientDLLstart(nullptr, parent.hwnd(), 1, 2, 641, 482, login, loginLength, nickname, &transformValue,
                          &queryValue);
  }
  // Collects what the pump sees in a list and searches that list for the quit message to the
  // parent, giving up after the timeout.
  bool WaitForQuit(int timeoutMs = 5000) {
    std::vector<plat::MSG> seen;
    return PumpUntil([&] { return HasQuit(seen, parent.hwnd()); }, timeoutMs, &seen);
  }

  ParentWindow parent;
};

TEST_F(EntryPoints, StartRecordFollowsTheShellsAnswers) {
  struct Case {
    const char* nickname;
    const char* age;
    const char* userId;
    bool starts;
    const char* storedNick;
    uint8_t adult;
    uint32_t storedUserId;
  };
  // The adult flag flips between ages 17 and 18, and an age without digits counts as not adult.
  // The user id reaches the full 32-bit maximum, and "abc" gives 0 without refusing the start.
  // Only a nickname that is blank after trimming does that.
  const Case cases[] = {
      {"abcdefghijklmnop", "30", "4711", true, "abcdefghijkl", 1, 4711},
      {"ab   ", "18", "12", true, "ab", 1, 12},
      {"ten chars   x", "17", "7", true, "ten chars", 0, 7},  // cut at 12, then trailing blanks go
      {"nick", "", "99", true, "nick", 0, 99},
      {"nick", "grown-up", "4294967295", true, "nick", 0, 4294967295u},
      {"nick", "40", "abc", true, "nick", 1, 0},
      {"    ", "30", "1", false, "", 0, 0},
      {"", "30", "1", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    ageAnswer = c.age;
    userIdAnswer = c.userId;
    int id = Start(c.nickname);
    EXPECT_EQ(id != 0, c.starts) << c.nickname;
    if (id) {
      const ClientDLLstartRecord& record = xStartRecord();
      EXPECT_STREQ(record.nickname, c.storedNick) << c.nickname;
      EXPECT_EQ(record.adult, c.adult) << c.nickname;
      EXPECT_EQ(record.userId, c.storedUserId) << c.nickname;
      EXPECT_EQ(record.parent, parent.hwnd());
      EXPECT_EQ(record.loginDataLength, 4);
      // The given length of 4 leaves out the terminator, so comparing as a string also checks that
      // the library put a zero after the copied bytes.
      EXPECT_STREQ(reinterpret_cast<const char*>(record.loginData), "cert");
      EXPECT_EQ(record.right, 641);
      EXPECT_EQ(record.queryValue, &queryValue);
    }
    ClientDLLstop();
    EXPECT_EQ(xStartRecord().nickname[0], '\0');  // cleared by the stop
  }
}

TEST_F(EntryPoints, ANullAnswerRefusesTheStart) {
  ageAnswer = nullptr;
  EXPECT_EQ(Start("player"), 0);
  // A null age ends the start before the user id is asked for. The refusal does not count as
  // started either, as the next call gets to both questions without a stop in between.
  EXPECT_EQ(questions, (std::vector<std::string>{"age"}));
  ageAnswer = "20";
  userIdAnswer = nullptr;
  questions.clear();
  EXPECT_EQ(Start("player"), 0);
  EXPECT_EQ(questions, (std::vector<std::string>{"age", "userid"}));
  EXPECT_EQ(created.load(), 0);
}

TEST_F(EntryPoints, LongLoginDataIsCutWithRoomForItsZero) {
  std::vector<uint8_t> login(3000, 0x41);
  ASSERT_NE(Start("player", login.data(), static_cast<int32_t>(login.size())), 0);
  // 3000 bytes are cut to 1023, which leaves index 1023 for the zero.
  EXPECT_EQ(xStartRecord().loginDataLength, 1023);
  EXPECT_EQ(xStartRecord().loginData[1023], 0);
  ClientDLLstop();
  // A null pointer wins over the stated length of 50: the start succeeds with no login data.
  ASSERT_NE(Start("player", nullptr, 50), 0);
  EXPECT_EQ(xStartRecord().loginDataLength, 0);
}

TEST_F(EntryPoints, StartStopAndStartAgainInTheSameProcess) {
  const std::string workingFolder = plat::currentFolder();
  ClientDLLstop();  // before any start: nothing happens
  int first = Start("player");
  ASSERT_NE(first, 0);
  EXPECT_EQ(Start("player"), 0);  // already started
  ASSERT_TRUE(PumpUntil([] { return starts.load() == 1; }, 5000));
  // The library's folder became the library's current folder; the process's stayed.
  EXPECT_EQ(std::string(xGetCurrentFolder()), plat::programFolder());
  EXPECT_EQ(plat::currentFolder(), workingFolder);
  ClientDLLstop();
  ClientDLLstop();
  int second = Start("player");
  ASSERT_NE(second, 0);
  EXPECT_NE(second, first);
  ASSERT_TRUE(PumpUntil([] { return starts.load() == 2; }, 5000));
  ClientDLLstop();
  EXPECT_EQ(created.load(), 2);
  EXPECT_TRUE(plat::recordedMessageBoxes().empty());  // a stop is a quiet end
}

TEST_F(EntryPoints, AGameEndingByItselfTellsTheParentAndFreesItsName) {
  ASSERT_NE(Start("player"), 0);
  raiseNext = ERR_QUIT;
  EXPECT_TRUE(WaitForQuit());
  EXPECT_EQ(Start("player"), 0);  // the started flag stays until the stop
  ClientDLLstop();
  ASSERT_NE(Start("player"), 0);  // the single-instance name was released
  // Reaching the factory a second time is the proof, since a start that finds the name taken quits
  // before creating an application.
  ASSERT_TRUE(PumpUntil([] { return created.load() == 2; }, 5000));
}

TEST_F(EntryPoints, ARaisedErrorIsShownThenTheParentIsTold) {
  plat::queueMessageBoxAnswer(plat::IDOK);
  ASSERT_NE(Start("player"), 0);
  raiseNext = 12009;
  ASSERT_TRUE(WaitForQuit());
  std::vector<plat::MessageBoxRecord> boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The program carries no string table, so the text falls back; the code is folded.
  EXPECT_EQ(boxes[0].caption, " - Error 7");
  EXPECT_EQ(boxes[0].text, "Unknown exception.");
  EXPECT_EQ(boxes[0].owner, parent.hwnd());
  EXPECT_EQ(boxes[0].style & plat::MB_ICONMASK, plat::MB_ICONERROR);
  EXPECT_TRUE(boxes[0].style & plat::MB_TOPMOST);
}

TEST_F(EntryPoints, AStopWhileTheErrorBoxIsOpenEndsTheGamePromptly) {
  // Bounds the stop's wait. If the box did not end in time, the thread would be reported as
  // abandoned below.
  xSetStopTimeout(5000);
  ASSERT_NE(Start("player"), 0);
  raiseNext = ERR_NO_MEMORY;  // nobody answers the box
  ASSERT_TRUE(PumpUntil(
      [] {
        auto boxes = plat::recordedMessageBoxes();
        return !boxes.empty() && boxes[0].open;
      },
      5000));
  // The box has disabled the parent window (a send to this thread); the stop
  // serves such sends while it waits, and the box ends on the WM_QUIT.
  ClientDLLstop();
  EXPECT_FALSE(xAbandonedThreadRunning());
  auto boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].open);
  EXPECT_TRUE(plat::isWindowEnabled(parent.hwnd()));
}

TEST_F(EntryPoints, AFailedMemoryProbeIsShownAsError1) {
  plat::queueMessageBoxAnswer(plat::IDOK);
  // Set before the start so that the failure hits the thread's early memory check, before any
  // application is created.
  xMemFailAfter(0);
  ASSERT_NE(Start("player"), 0);
  EXPECT_TRUE(WaitForQuit());
  xMemFailAfter(-1);
  auto boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, " - Error 1");
  EXPECT_EQ(created.load(), 0);
}

TEST_F(EntryPoints, RestartCodeRunsAnotherPass) {
  ASSERT_NE(Start("player"), 0);
  ASSERT_TRUE(PumpUntil([] { return starts.load() == 1; }, 5000));
  raiseNext = ERR_RESTART;
  ASSERT_TRUE(PumpUntil([] { return starts.load() == 2; }, 5000));
  EXPECT_TRUE(plat::recordedMessageBoxes().empty());
}

TEST_F(EntryPoints, AHandledErrorEndsThePassAndTheNextOneStartsAgain) {
  ASSERT_NE(Start("player"), 0);
  ASSERT_TRUE(PumpUntil([] { return starts.load() == 1; }, 5000));
  handleNext = ERR_FILE_READ;
  ASSERT_TRUE(PumpUntil([] { return starts.load() == 2; }, 5000));
  EXPECT_TRUE(plat::recordedMessageBoxes().empty());
  // Still one application: the code left behind by the guard ended the pass, and the same object
  // was started again.
  EXPECT_EQ(created.load(), 1);
}

TEST_F(EntryPoints, DisplayChecks) {
  struct Case {
    plat::DisplayMode mode;
    int16_t code;  // 0: the game runs
  };
  // The failing rows each break one limit: 400 is too low although 800 is wide enough, 639 is one
  // pixel short of the accepted 640, and 4 bits are too few where 16 pass.
  const Case cases[] = {
      {{640, 480, 16}, 0},
      {{1024, 768, 32}, 0},
      {{800, 400, 32}, ERR_WINDOW_SIZE},
      {{639, 480, 32}, ERR_WINDOW_SIZE},
      {{640, 480, 4}, ERR_COLOR_DEPTH},
  };
  for (const Case& c : cases) {
    plat::resetMessageBoxAutomation();
    plat::setVirtualDisplay(c.mode);
    starts = 0;
    // The queued answer closes the expected box, letting the game thread go on to tell the parent.
    if (c.code) plat::queueMessageBoxAnswer(plat::IDOK);
    ASSERT_NE(Start("player"), 0);
    if (c.code) {
      EXPECT_TRUE(WaitForQuit()) << c.mode.width << "x" << c.mode.height;
      std::vector<plat::MessageBoxRecord> boxes = plat::recordedMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, " - Error " + std::to_string(c.code));
      EXPECT_EQ(starts.load(), 0);
    } else {
      EXPECT_TRUE(PumpUntil([] { return starts.load() == 1; }, 5000)) << c.mode.width << "x" << c.mode.height;
    }
    ClientDLLstop();
  }
}

TEST_F(EntryPoints, ASecondInstanceQuitsSilently) {
  char name[300];
  xInstanceLockName(plat::moduleFileName(nullptr).c_str(), name, sizeof name);
  // Holds the name under which the library looks for another instance, until the end of the test.
  plat::InstanceLock other = plat::InstanceLock::acquire(name);
  ASSERT_TRUE(other.held());
  // The start itself still succeeds. The taken name shows up afterwards, as a quit message without
  // a box.
  ASSERT_NE(Start("player"), 0);
  EXPECT_TRUE(WaitForQuit());
  EXPECT_EQ(created.load(), 0);
  EXPECT_TRUE(plat::recordedMessageBoxes().empty());
}

TEST_F(EntryPoints, AThreadLeftRunningBlocksTheNextStartUntilItEnds) {
  xSetStopTimeout(50);
  blockInRunStep = true;
  ASSERT_NE(Start("player"), 0);
  // Waits until the thread is inside the blocking loop. A stop sent earlier could end it before it
  // got stuck.
  ASSERT_TRUE(PumpUntil([] { return blocking.load(); }, 5000));
  ClientDLLstop();  // gives up after 50 ms and leaves the thread
  EXPECT_TRUE(xAbandonedThreadRunning());
  EXPECT_EQ(Start("player"), 0);
  blockInRunStep = false;  // it ends by itself on the WM_QUIT the stop posted
  ASSERT_TRUE(PumpUntil([] { return !xAbandonedThreadRunning(); }, 5000));
  EXPECT_NE(Start("player"), 0);
}

}  // namespace
