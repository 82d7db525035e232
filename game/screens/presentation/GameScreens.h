#pragma once
// The game screens' presentation and sound core: picture layers (and the
// game's main window), the backdrop with its music, clip sequences of the
// host's voice, keyboard focus, the sound players, the pool of sound
// headers and the sound effects. Everything runs on the game thread.
//
// Naming: classes are named after what they are (PictureLayer, Backdrop,
// BackdropElement, ClipSequencer, ClipSequence, ClipStep, ClipGroup,
// KeyboardFocus, SoundPlayer, SilentSoundPlayer, MixerSoundPlayer,
// JSoundPool, SoundEffectSet, GameWindow) with capitalised verbs for their
// operations (ShowCel, PlayElement); free functions of the layer name what
// they answer (GetSoundPlayer, GetMarginOffset, CategoryIndex) or carry the
// prefix x (xScreenTickCount). Each service has one master (made with a
// master flag) holding the shared state, and instances owned by screens and
// widgets that register with it.
//
// Errors: failures are raised as 16-bit codes to the innermost error frame
// (1 no memory, 35 a full sound table, 39 no free sound header, 40 another
// mixer refusal, 16-18, 1, 2 and 36 for a first sound power-up that fails).
// What the game's data lack never fails: a missing picture answers every
// cel at once, a missing or unplayable sound has length 0 and reports its
// start and end at once, a sequence whose clips cannot be heard reports by
// its watchdog at the latest. Time comes from xScreenTickCount and the
// library clock, chance from xScreenRandom (ScreenClock.h), so tests step
// the screens on a clock of their own.
//
// Deliberate departures from the design the layer was built from are listed
// in one place: game/screens/DEPARTURES.md.

#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/BackdropElement.h"
#include "game/screens/presentation/ClipGroup.h"
#include "game/screens/presentation/ClipSequence.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/ClipStep.h"
#include "game/screens/presentation/GameWindow.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenClock.h"
#include "game/screens/sound/JSoundPool.h"
#include "game/screens/sound/MixerSoundPlayer.h"
#include "game/screens/sound/SilentSoundPlayer.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"
