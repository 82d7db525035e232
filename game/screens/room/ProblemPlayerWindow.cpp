// The problem-player dialog's window (template 2002, or 2003 when nobody
// else is in the room): its procedure forwards to ProblemPlayerDialog.

#include <vector>

#include "game/screens/room/GameDialogWindow.h"
#include "game/screens/room/ProblemPlayerDialog.h"
#include "plat/controls.h"
#include "plat/messages.h"
#include "plat/msgbox.h"
#include "plat/window.h"

namespace {

// Joins two bases: calls on the view interface become messages to the dialog's controls, and
// messages from the dialog go to the static functions of ProblemPlayerDialog. Apart from the
// resource number it holds no state, so the controls themselves are the only record of what the
// player chose or typed.
class ProblemPlayerWindow : public ProblemPlayerView, public GameDialogWindow {
 public:
  explicit ProblemPlayerWindow(int32_t resource) : resource_(resource) {}
  bool Make(plat::HWND parent) { return Create(resource_, parent); }

  plat::HWND Window() const override { return Dialog(); }
  void AddPlayer(const char* name) override { Send(PROBLEM_ITEM_PLAYER, plat::CB_ADDSTRING, 0, name); }
  int32_t GetSelection() const override {
    return static_cast<int32_t>(Send(PROBLEM_ITEM_PLAYER, plat::CB_GETCURSEL, 0, nullptr));
  }
  // Asks for the length first, then fetches the text. The length leaves out the closing zero,
  // hence the extra byte: "Bob" gives 3 and a buffer of 4. A negative index (nothing selected) or
  // a negative length (no such entry) gives an empty string.
  xString GetEntryText(int32_t index) const override {
    const auto length = Send(PROBLEM_ITEM_PLAYER, plat::CB_GETLBTEXTLEN, static_cast<plat::WPARAM>(index), nullptr);
    if (index < 0 || length < 0) return xString();
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    Send(PROBLEM_ITEM_PLAYER, plat::CB_GETLBTEXT, static_cast<plat::WPARAM>(index), text.data());
    return xString(text.data());
  }
  xString GetItemText(int32_t item) const override {
    // The limit depends on the control: 64 for the player box, 513 for any other item, which in
    // practice suits the description.
    return GameDialogWindow::GetItemText(item, item == PROBLEM_ITEM_PLAYER ? ProblemPlayerDialog::kNameSize
                                                                           : ProblemPlayerDialog::kDescriptionSize);
  }
  void SetItemText(int32_t item, const char* text) override { GameDialogWindow::SetItemText(item, text); }
  void SetCheck(int32_t item, bool checked) override {
    plat::checkDlgButton(Dialog(), item, checked ? plat::BST_CHECKED : plat::BST_UNCHECKED);
  }
  bool IsChecked(int32_t item) const override { return plat::isDlgButtonChecked(Dialog(), item) == plat::BST_CHECKED; }
  void Enable(int32_t item, bool enabled) override {
    plat::enableWindow(plat::getDlgItem(Dialog(), item), enabled ? 1 : 0);
  }
  void Focus(int32_t item) override { plat::setFocus(plat::getDlgItem(Dialog(), item)); }
  void ShowError(const char* text, const char* caption) override {
    plat::messageBox(Dialog(), text, caption, plat::MB_OK | plat::MB_ICONEXCLAMATION);
  }
  void Show() override {
    plat::showWindow(Dialog(), plat::SW_SHOW);
    TakeKeyboard();
  }
  void Hide() override { HideWindow(); }
  void Destroy() override { DestroyWindow(); }

 private:
  // One pointer type serves both directions: AddPlayer passes text to be read, while GetEntryText
  // passes a buffer that the control writes into, so the const here says nothing about the
  // receiver.
  plat::LRESULT Send(int32_t item, plat::UINT message, plat::WPARAM wParam, const void* text) const {
    return plat::sendDlgItemMessage(Dialog(), item, message, wParam, reinterpret_cast<plat::LPARAM>(text));
  }
  plat::INT_PTR OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM) override {
    switch (message) {
      case plat::WM_INITDIALOG:
        // The view hands itself over because this message comes while the dialog is still being
        // created, before MakeProblemPlayerWindow has returned a pointer to anyone. The resource
        // number is already set by the constructor.
        ProblemPlayerDialog::OnInitDialog(*this, resource_);
        return 0;
      case plat::WM_COMMAND:
        // The low word is the control's number, the high word its notification code.
        ProblemPlayerDialog::OnCommand(plat::loWord(wParam), plat::hiWord(wParam));
        return 0;
      case plat::WM_DESTROY:
        ProblemPlayerDialog::OnDestroy();
        return 0;
      default:
        return 0;
    }
  }

  int32_t resource_;
};

}  // namespace

std::unique_ptr<ProblemPlayerView> MakeProblemPlayerWindow(plat::HWND parent, int32_t resource) {
  auto window = std::make_unique<ProblemPlayerWindow>(resource);
  // On failure the half-made window object is destroyed here and the caller gets null.
  if (!window->Make(parent)) return nullptr;
  return window;
}
