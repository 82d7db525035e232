#pragma once
// A text entry that hands Tab, Enter and the up, down, page-up and
// page-down keys straight to its parent (posted, unchanged), whether or not
// it is up or enabled, and edits with every other key as TextEntryField
// does. The chat input line is one. Game thread only.

#include "game/screens/widgets/TextEntryField.h"

class ForwardingTextEntry : public TextEntryField {
 public:
  explicit ForwardingTextEntry(EventHandler* parent) : TextEntryField(parent) {}
  int HandleEvent(Msg& event) override;

  static bool IsForwardedKey(int16_t key);
};
