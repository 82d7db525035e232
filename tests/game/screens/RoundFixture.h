#pragma once
// The round screens in a room of a scripted IRC server (the chat fixture's
// protocol master, player database and scripted transport), under the
// stand-in game room (StandInRoom.h), with the backdrop's master.

#include <memory>
#include <string>

#include "ChatFixture.h"
#include "StandInRoom.h"
#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/ScreenClock.h"

namespace roundtest {

class RoundTest : public widgettest::ChatTest {
 protected:
  explicit RoundTest(bool sound = false, int16_t filtered = 0) : filtered_(filtered) { withSound_ = sound; }
  void SetUp() override {
    ChatTest::SetUp();
    if (filtered_) {
      UseResourceManagerForWordFilter(&root);
      WordFilter::Load(0);
    }
    LogOn(filtered_);
    xScreenSeedRandom(7);
    backdrop = std::make_unique<Backdrop>(&root, 1);
    backdrop->Init(crectDefaultBounds, -100);
    room = std::make_unique<StandInRoom>(&root);
    room->Build();
    host.commands = room.get();
    Settle(4);
  }
  void TearDown() override {
    room.reset();
    backdrop.reset();
    ChatTest::TearDown();
  }
  bool RunUntilRoomHears(int32_t code, EventHandler* from, int limit = 1500) {
    return RunUntil([&] { return Heard(code, from) > 0; }, limit);
  }
  int Heard(int32_t code, EventHandler* from) const {
    int n = 0;
    for (const Msg& m : room->events) n += m.GetCode() == code && m.GetSender() == from;
    return n;
  }
  // The sent lines that begin with `head` (one take of the transport's lines).
  std::vector<std::string> SentStarting(const std::string& head) {
    std::vector<std::string> out;
    for (const std::string& line : Sent()) {
      taken.push_back(line);
      if (line.find(head) != std::string::npos) out.push_back(line);
    }
    return out;
  }
  void Erase(int n) {
    for (int i = 0; i < n; ++i) Key(plat::VK_BACK);
  }
  void TypeLine(const std::string& text) {
    Type(text);
    Key(plat::VK_RETURN);
    Settle(text.size() + 10);
  }

  std::unique_ptr<Backdrop> backdrop;
  std::unique_ptr<StandInRoom> room;
  std::vector<std::string> taken;
  int16_t filtered_ = 0;
};

}  // namespace roundtest
