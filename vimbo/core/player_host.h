#pragma once
// What the movie player needs from the window that shows it: the frame timer,
// the client area, redrawing, GetURL requests, the done notice and the clock.
// The play window implements it; tests use a recording stand-in.

#include <cstdint>

#include "vimbo/core/fixed_types.h"

namespace vimbo {

class PlayerHost {
 public:
  virtual ~PlayerHost() = default;
  // Sets the frame timer (id 1) to `intervalMs`; false when it cannot be set.
  virtual bool StartFrameTimer(int intervalMs) = 0;
  virtual void StopFrameTimer() = 0;
  // The window's client rectangle in pixels.
  virtual FixedRect ClientRect() = 0;
  // Draws the changed area now.
  virtual void RedrawNow() = 0;
  // Invalidates the changed area for the next paint.
  virtual void InvalidateDirty() = 0;
  // One collected GetURL of an action pass (url and target both present).
  virtual void HandleGetURL(const char* url, const char* target) = 0;
  // A timeline stopped, jumped or ended (1), or the stream failed (0).
  virtual void NotifyHost(int code) = 0;
  // Milliseconds, wrapping; the frame clock.
  virtual uint32_t PlayerClock() = 0;
};

}  // namespace vimbo
