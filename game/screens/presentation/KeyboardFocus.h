#pragma once
// Who gets the keys. The master (made by the game client) empties the game
// thread's key queue every step and hands each key to the one instance that
// holds the focus; every object that wants keys owns an instance (its
// parent is the owner), registered with the master in focus order. The owner
// hears ET_FocusGained 47 (sent at once) when its instance receives the
// focus, ET_FocusLost 48 (posted) when it loses it, and ET_Key 43 (argument
// 0 = the key code, sent at once) for each key while it holds the focus and
// its instance's own active flag is set. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"

class KeyboardFocus : public EventHandler {
 public:
  KeyboardFocus(EventHandler* parent, int16_t master);
  ~KeyboardFocus() override;

  void execute() override;
  int HandleEvent(Msg& event) override;
  void Invalidate() override;

  // The owner's shorthands: each sends its code to this instance at once.
  void TakeFocus();   // ET_TakeFocus 44
  void FocusNext();   // ET_NextFocus 45
  int HasFocus();     // ET_HasFocus 46
  void FlushEvents(); // ET_FlushKeys 49

  bool IsMaster() const { return isMaster_ != 0; }
  static KeyboardFocus* Master();
  static KeyboardFocus* Holder();
  // The registered instances in focus order (the holder first).
  static const xVector<KeyboardFocus*>& FocusList();

 private:
  static void GiveFocusTo(KeyboardFocus* receiver);
  static void TakeFocusFromHolder();
  static void MoveFocusOn();
  void HandleAllQueued();

  int16_t isMaster_ = 0;
};
