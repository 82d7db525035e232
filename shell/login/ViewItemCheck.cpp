#include "login/ViewItemCheck.h"

#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"

namespace shell {
namespace {

std::string LabelOf(const DialogView& view, int labelId) {
  std::string text = view.HasItem(labelId) ? view.ItemText(labelId) : std::string();
  const size_t ampersand = text.find('&');
  if (ampersand != std::string::npos) text.erase(ampersand, 1);
  return text.empty() ? "Item" : text;
}

}  // namespace

bool ValidateViewItem(DialogView& view, int editId, int labelId, std::string& text, size_t limit, bool required) {
  text.clear();
  if (!view.HasItem(editId)) return false;
  text = view.ItemText(editId);
  if (text.size() > kMaxViewItemText) text.resize(kMaxViewItemText);
  const bool fits = limit == 0 || text.size() <= limit;
  if (fits && (!text.empty() || !required)) return true;
  const std::string label = LabelOf(view, labelId);
  if (!fits) {
    ShellMessageBoxFor(view.Window(), plat::MB_OK, kMessageInformation, LoadShellString(kStringLimitedTo).c_str(),
                       label.c_str(), static_cast<int>(limit));
  } else {
    ShellMessageBoxFor(view.Window(), plat::MB_OK, kMessageInformation, LoadShellString(kStringPleaseEnter).c_str(),
                       label.c_str());
  }
  view.FocusItem(editId);
  return false;
}

void TellAndFocus(DialogView& view, const std::string& text, int focusId) {
  ShellMessageBoxFor(view.Window(), plat::MB_OK, kMessageInformation, "%s", text.c_str());
  if (focusId != 0) view.FocusItem(focusId);
}

}  // namespace shell
