/*
 * Suspends the desktop for as long as it lives and, on each step, runs the event tree before
 * looking for a close request or a 'q'.
 */
#include "game/core/StandInApplication.h"

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "game/core/Desktop.h"
#include "game/core/xPump.h"

StandInApplication::StandInApplication() { xSuspendDesktop(); }

StandInApplication::~StandInApplication() { xResumeDesktop(); }

void StandInApplication::Start() { ++starts_; }

void StandInApplication::RunStep() {
  root_.execute();
  if (closeRequested_) xThrow(ERR_QUIT);
  // Drains what is queued without pumping; the run loop has just done that.
  while (int16_t key = xKeyQueueGet(KEYQ_NO_WAIT | KEYQ_NO_PUMP)) {
    if (key == 'q') xThrow(ERR_QUIT);
  }
}

void StandInApplication::Restart() {}

void StandInApplication::Close() { closeRequested_ = true; }

void StandInApplication::Activate(int16_t) {}

void StandInApplication::Escape() { ++escapes_; }

