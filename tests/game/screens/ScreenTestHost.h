#pragma once
// The game client as the screens see it (ScreenHost): typed commands go to
// `commands`, the face-off flag is set by the test and quit requests are
// counted.

#include "duvo/core/EventHandler.h"
#include "game/screens/presentation/ScreenHost.h"

namespace widgettest {

class TestHost : public ScreenHost {
 public:
  EventHandler* CommandTarget() override { return commands; }
  int16_t IsFaceOffRoundActive() override { return faceOff; }
  void Close() override { ++closes; }
  EventHandler* commands = nullptr;
  int16_t faceOff = 0;
  int closes = 0;
};

}  // namespace widgettest
