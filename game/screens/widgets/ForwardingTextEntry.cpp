/*
 * Sorts key events before the text field sees them: forwarded keys are posted to the parent and
 * end here with 0, other events go to TextEntryField.
 */
#include "game/screens/widgets/ForwardingTextEntry.h"

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"

bool ForwardingTextEntry::IsForwardedKey(int16_t key) {
  return key == 9 || key == 13 || key == KEY_UP || key == KEY_DOWN || key == KEY_PAGE_UP || key == KEY_PAGE_DOWN;
}

int ForwardingTextEntry::HandleEvent(Msg& event) {
  if (event.GetCode() == ET_Key && IsForwardedKey(EventArgs::Key(event))) {
    PostEvent(GetParent(), event);
    return 0;
  }
  return TextEntryField::HandleEvent(event);
}
