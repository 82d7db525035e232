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
// Deliberate departures from the design the layer was built from, in one place:
// - The backdrop's tiles: a missing or empty tile picture answers
//   ET_BackdropShown at once instead of dividing by its size, an area that
//   needs more than 100 tiles is covered as far as the 100 cels reach, and
//   the tile layer lies over the master's area on the screen (its bounds are
//   in the master's own coordinates, not offset by the master's place twice).
// - The music: the next track is queued 2 s before the scheduled end of the
//   one playing (the track's length minus 2 s for the first), in signed
//   arithmetic and at least 500 ms, so the music channel's queue stays short
//   instead of growing by 2 s with every track; PlayRoundElement does not
//   unload the element it has just started; an element of one track in
//   "first, then random" order plays that track.
// - Spoken numbers: a number is said only when every clip it needs is a
//   clip of the numbers file (1100 + n beyond it names other clips or none);
//   a group with nothing to say (also number 0) reports its marker's start
//   and end at once, through its queue, so a sequence beginning or ending
//   with it goes on; a sequence number never added reports its start and
//   end at once.
// - File swaps: a sound player gives up one loaded sound per release notice
//   (one per registration with the resource manager) and keeps every one it
//   gave up for the restore, not only the last.
// - The mixer player: a sound played again while the mixer still holds its
//   header gets a header of its own (one header queued twice would be taken
//   up twice and never be done); a start is told after the end of the sound
//   ahead of it on its channel (the mixer takes the next sound up before the
//   one ahead is done); a damaged sound or one of a format the mixer does not
//   play counts as missing; a resume first reports what fell due while
//   suspended, tells the start of a cut-off sound not yet told, and ends it
//   when its silence finds no room.
// - Timed reporting (silent player, and the mixer player while suspended):
//   in each step the ends that fell due are told before the starts.
// - The pool: a header freed while the mixer still plays it is freed by the
//   collection once the mixer is done; Start keeps a block already there.
// - Instances: a sound player instance that goes while sounds it loaded are
//   listed hands them to the master (or unloads them without one) and stops
//   their notices to it; the master's end cuts the instances' link to it; a
//   failed load keeps no entry; a play of an entry or channel that does not
//   exist is reported like a missing sound.
// - Layers: the animation list goes before the scene it draws into; a layer
//   without a picture still times its art-less cels (WaitCel), and one whose
//   picture is missing answers WaitCel at once; the main window is destroyed
//   with the master layer and its class unregistered, so the game can start
//   again in the same process; the screen's bounds are read from the window
//   system (the window's client rectangle).
// - Keyboard focus: the master loses a key only when its queue cannot grow.

#include "game/screens/Backdrop.h"
#include "game/screens/BackdropElement.h"
#include "game/screens/ClipGroup.h"
#include "game/screens/ClipSequence.h"
#include "game/screens/ClipSequencer.h"
#include "game/screens/ClipStep.h"
#include "game/screens/GameWindow.h"
#include "game/screens/JSoundPool.h"
#include "game/screens/KeyboardFocus.h"
#include "game/screens/MixerSoundPlayer.h"
#include "game/screens/PictureLayer.h"
#include "game/screens/ScreenClock.h"
#include "game/screens/SilentSoundPlayer.h"
#include "game/screens/SoundEffectSet.h"
#include "game/screens/SoundPlayer.h"
