/*
 * Links the start and stop events of the game room to a countdown widget, which takes its time
 * from the protocol proxy. Build makes both children, so it has to run before the first ET_Start.
 * An ET_Stop is only passed down; the screen turns inactive when the countdown's own ET_Stopped
 * comes back.
 */
#include "game/screens/rounds/CountdownScreen.h"

#include <new>

#include "duvo/core/EventCodes.h"
#include "game/net/GameProtocol.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/widgets/CountdownTimer.h"

CountdownScreen::~CountdownScreen() {
  delete countdown_;
  delete protocol_;
}

void CountdownScreen::Build() {
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  countdown_ = xMadeOrRaise(new (std::nothrow) CountdownTimer(this));
  countdown_->Create(10, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

int CountdownScreen::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      // An ET_Start sent by a child must not start the countdown again.
      if (from == countdown_ || from == protocol_) break;
      SetActive(1);
      SendEventCode(countdown_, ET_Start);
      countdown_->Start(protocol_->GetRoundTimeLeft(true));
      break;
    case ET_Stop:
      SendEventCode(countdown_, ET_Stop);
      break;
    case ET_Stopped:
      if (from != countdown_) break;
      PostEventCode(GetParent(), ET_Stopped);
      SetActive(0);
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
