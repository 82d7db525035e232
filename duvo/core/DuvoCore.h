#pragma once
// The base library of the game (Duvo), core layer: memory, error frames, the
// event tree, timers, the handle list and the small utilities.
//
// Naming: C-style services carry the prefix x (xMemAlloc, xThrow,
// xGetMilliseconds); classes are named after what they are (EventHandler, Msg,
// GameScreen, xTimerService, xDEQList) and their operations are capitalised
// verbs (PostEvent, ReserveRef); event codes are ET_*, error codes ERR_*.
// Everything here runs on the game thread unless a header says otherwise.
//
// Errors travel as 16-bit codes to the innermost error frame (xError.h);
// allocations never throw and return null (xMemory.h); times are wrapping
// 32-bit milliseconds compared wrap-safe (xClock.h).

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/GameScreen.h"
#include "duvo/core/LaggedRandom.h"
#include "duvo/core/Msg.h"
#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xColor.h"
#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xDEQList.h"
#include "duvo/core/xDateTime.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xHexProfile.h"
#include "duvo/core/xMemory.h"
#include "duvo/core/xMessageBox.h"
#include "duvo/core/xPoint.h"
#include "duvo/core/xRect.h"
#include "duvo/core/xShowCursor.h"
#include "duvo/core/xText.h"
#include "duvo/core/xTimerService.h"
#include "duvo/core/xVasketIni.h"
