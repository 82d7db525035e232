#pragma once
// The start and stop of a service proxy (the protocol's and the player
// database's): ET_Start makes it active and answers ET_Started to its owner;
// ET_Stop answers ET_Stopped and makes it inactive.

#include "duvo/core/EventCodes.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/Msg.h"

// True when the event was a start or a stop (and has been answered).
inline bool HandleProxyStartStop(EventHandler& proxy, Msg& event, bool& active) {
  if (event.GetCode() == ET_Start) {
    active = true;
    proxy.PostEventCode(proxy.GetParent(), ET_Started);
    return true;
  }
  if (event.GetCode() == ET_Stop) {
    proxy.PostEventCode(proxy.GetParent(), ET_Stopped);
    active = false;
    return true;
  }
  return false;
}
