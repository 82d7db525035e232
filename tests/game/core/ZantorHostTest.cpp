// The test host: loads Zantor.so through the module loader, as the shell
// does, gives it a parent window and the shell's two callbacks, and drives
// start and stop. Zantor.so runs the game client itself (tests/game/client
// drive it through a whole start-up); the cases of the entry points and the
// game thread load the test build ZantorRaiseProbe.so, whose game thread runs
// the stand-in application ('q' ends it) and raises what the test posts to it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParentWindow.h"
#include "PumpHelpers.h"
#include "RaiseProbe.h"
#include "game/core/ClientDLL.h"
#include "plat/display.h"
#include "plat/module.h"
#include "plat/msgbox.h"
#include "plat/path.h"
#include "plat/queue.h"

namespace {

const char* ageAnswer = "25";
const char* queryValue(const char* name) {
  std::string key = name;
  if (key == "age") return ageAnswer;
  if (key == "userid") return "1234";
  return "";
}
uint32_t transformValue(uint32_t value) { return value; }

class ZantorHost : public ::testing::Test {
 protected:
  explicit ZantorHost(const char* library = "Zantor.dll") : library_(library) {}
  void SetUp() override {
    plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
    plat::resetMessageBoxAutomation();
    ageAnswer = "25";
    std::string error;
    module_ = plat::loadModule(library_, &error);
    ASSERT_NE(module_, nullptr) << error;
    start_ = reinterpret_cast<ClientDLLstartProc>(plat::getProcAddress(module_, "ClientDLLstart"));
    stop_ = reinterpret_cast<ClientDLLstopProc>(plat::getProcAddress(module_, "ClientDLLstop"));
    ASSERT_NE(start_, nullptr);
    ASSERT_NE(stop_, nullptr);
    workingFolder_ = plat::currentFolder();
  }
  void TearDown() override {
    if (stop_) stop_();
    EXPECT_EQ(plat::currentFolder(), workingFolder_);  // the host's folder is left alone
    if (module_) plat::freeModule(module_);
    plat::resetMessageBoxAutomation();
  }
  int Start(const char* nickname = "host player") {
    DrainMessages();
    return start_(module_, parent_.hwnd(), 0, 0, 640, 480, "cert", 4, nickname, &transformValue, &queryValue);
  }
  bool WaitForQuit(int timeoutMs = 5000) {
    std::vector<plat::MSG> seen;
    return PumpUntil([&] { return HasQuit(seen, parent_.hwnd()); }, timeoutMs, &seen);
  }
  plat::MessageBoxRecord RaiseAndReadTheBox(int16_t code) {
    plat::queueMessageBoxAnswer(plat::IDOK);
    int id = Start();
    EXPECT_NE(id, 0);
    EXPECT_TRUE(plat::postThreadMessage(static_cast<plat::ThreadId>(id), RAISE_PROBE_MESSAGE,
                                        static_cast<plat::WPARAM>(static_cast<uint16_t>(code)), 0));
    EXPECT_TRUE(WaitForQuit());
    std::vector<plat::MessageBoxRecord> boxes = plat::recordedMessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    stop_();
    plat::resetMessageBoxAutomation();
    return boxes.empty() ? plat::MessageBoxRecord{} : boxes[0];
  }

  const char* library_;
  plat::HMODULE module_ = nullptr;
  ClientDLLstartProc start_ = nullptr;
  ClientDLLstopProc stop_ = nullptr;
  ParentWindow parent_;
  std::string workingFolder_;
};

// The test build, whose game thread raises the codes posted to it.
class ZantorRaiseHost : public ZantorHost {
 protected:
  ZantorRaiseHost() : ZantorHost("ZantorRaiseProbe.dll") {}
};

TEST_F(ZantorRaiseHost, StartsStopsAndStartsAgain) {
  int first = Start();
  EXPECT_NE(first, 0);
  EXPECT_EQ(Start(), 0);
  stop_();
  stop_();
  int second = Start();
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  stop_();
  EXPECT_TRUE(plat::recordedMessageBoxes().empty());
}

TEST_F(ZantorHost, RefusesWithoutAnAnswerOrANickname) {
  ageAnswer = nullptr;
  EXPECT_EQ(Start(), 0);
  ageAnswer = "12";
  EXPECT_EQ(Start("   "), 0);
  EXPECT_NE(Start("kid"), 0);
}

TEST_F(ZantorRaiseHost, AGameThatEndsByItselfPostsQuitToTheParent) {
  int id = Start();
  ASSERT_NE(id, 0);
  ASSERT_TRUE(plat::postThreadMessage(static_cast<plat::ThreadId>(id), plat::WM_CHAR, 'q', 0));
  EXPECT_TRUE(WaitForQuit());
  EXPECT_TRUE(plat::recordedMessageBoxes().empty());  // a quiet end
  stop_();
  EXPECT_NE(Start(), 0);  // and it can be started again
}

// The product's game thread raises nothing that is posted to it: a message of
// the test build's number, taken before the stop's quit message, shows no
// box of that code (the game client may meet its own start-up errors here,
// with no dispatch server to ask).
TEST_F(ZantorHost, APostedMessageCannotMakeTheGameRaise) {
  plat::queueMessageBoxAnswer(plat::IDOK);
  int id = Start();
  ASSERT_NE(id, 0);
  ASSERT_TRUE(plat::postThreadMessage(static_cast<plat::ThreadId>(id), RAISE_PROBE_MESSAGE, 8, 0));
  stop_();
  for (const plat::MessageBoxRecord& box : plat::recordedMessageBoxes()) EXPECT_NE(box.caption, "Zantor - Error 8");
}

TEST_F(ZantorRaiseHost, FatalCodesShowTheirStringTableTexts) {
  struct Case {
    int16_t code;
    const char* caption;
    const char* text;
  };
  const Case cases[] = {
      {37, "Zantor - Error 37",
       "An unusual internal error occurred.  EventHandler event queue overflow in AddEventQueue."},
      {3, "Zantor - Error 3",
       "A required file - - is missing or damaged.  Try restarting Windows or reinstalling the game."},
      {12009, "Zantor - Error 7", "An unusual internal error occurred.  Duvo file exception =  (12009)."},
      {30005, "Zantor - Error 19",
       "The game can't establish a socket connection to one of the servers. The server may be down, or there may be "
       "a problem with your Internet connection. Please try again later."},
      {45, "Zantor - Error 45", "An unusual internal error occurred.  Duvo file exception = ."},
  };
  for (const Case& c : cases) {
    plat::MessageBoxRecord box = RaiseAndReadTheBox(c.code);
    EXPECT_EQ(box.caption, c.caption) << c.code;
    EXPECT_EQ(box.text, c.text) << c.code;
    EXPECT_EQ(box.owner, parent_.hwnd()) << c.code;
  }
}

TEST_F(ZantorRaiseHost, WithoutAnInstanceTheLibraryFindsItsOwnTexts) {
  plat::queueMessageBoxAnswer(plat::IDOK);
  int id = start_(nullptr, parent_.hwnd(), 0, 0, 640, 480, nullptr, 0, "player", &transformValue, &queryValue);
  ASSERT_NE(id, 0);
  ASSERT_TRUE(plat::postThreadMessage(static_cast<plat::ThreadId>(id), RAISE_PROBE_MESSAGE, 8, 0));
  ASSERT_TRUE(WaitForQuit());
  auto boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Zantor - Error 8");
  EXPECT_EQ(boxes[0].text, "User break.");
}

TEST_F(ZantorRaiseHost, ANegativeCodeEndsWithoutAMessage) {
  int id = Start();
  ASSERT_NE(id, 0);
  ASSERT_TRUE(plat::postThreadMessage(static_cast<plat::ThreadId>(id), RAISE_PROBE_MESSAGE,
                                      static_cast<plat::WPARAM>(static_cast<uint16_t>(-997)), 0));
  EXPECT_TRUE(WaitForQuit());
  EXPECT_TRUE(plat::recordedMessageBoxes().empty());
}

// An outside window of the ad-control class, answering the start notice.
struct AdControl {
  static inline std::vector<plat::WPARAM> notices;
  static inline plat::LRESULT answer = 0;
  static plat::LRESULT proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == 4031) {
      notices.push_back(wParam);
      return answer;
    }
    return plat::defWindowProc(hwnd, message, wParam, lParam);
  }
  AdControl() {
    notices.clear();
    plat::WindowClass windowClass;
    windowClass.windowProc = &AdControl::proc;
    windowClass.className = "QLT:ADCONTROL";
    plat::registerClass(windowClass);
    hwnd = plat::createWindow(0, "QLT:ADCONTROL", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~AdControl() { plat::destroyWindow(hwnd); }
  plat::HWND hwnd = nullptr;
};

TEST_F(ZantorRaiseHost, TheAdControlHearsTheStartAndTheEndOnlyAfterANonZeroAnswer) {
  AdControl control;
  ASSERT_NE(control.hwnd, nullptr);
  for (plat::LRESULT answer : {plat::LRESULT{0x10001}, plat::LRESULT{0x10000}}) {
    AdControl::notices.clear();
    AdControl::answer = answer;  // only the low 16 bits count: 0x10000 reads as 0
    int id = Start();
    ASSERT_NE(id, 0);
    ASSERT_TRUE(PumpUntil([] { return !AdControl::notices.empty(); }, 5000));
    ASSERT_TRUE(plat::postThreadMessage(static_cast<plat::ThreadId>(id), plat::WM_CHAR, 'q', 0));
    ASSERT_TRUE(WaitForQuit());
    stop_();
    std::vector<plat::WPARAM> expected = {0};
    if (answer & 0xFFFF) expected.push_back(1);
    EXPECT_EQ(AdControl::notices, expected) << answer;
  }
}

}  // namespace
