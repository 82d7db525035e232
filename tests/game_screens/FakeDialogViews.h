/*
 * Replaces the windows behind the About and problem-player dialogs with objects that keep texts,
 * checks and errors in plain containers. A test registers a Make function as the view factory;
 * when the dialog opens, Make builds the view, runs the dialog's own OnInitDialog on it and hands
 * over ownership. After that the dialog logic writes into the view, while the test plays the user
 * by calling Choose, Tick and Press, which pass commands back to the dialog. Static members let a
 * test reach results without owning the view.
 */
#pragma once
// Stand-ins for the windows of the game's two dialogs (the dialog layer's
// views), recording what the dialog logic asks of them, and a screen host
// that records the commands and the quit request the screens hand to the
// game client.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "duvo/core/EventHandler.h"
#include "game/screens/AboutDialog.h"
#include "game/screens/ProblemPlayerDialog.h"
#include "game/screens/ScreenHost.h"

namespace widgettest {

// A window handle that is never a real window: the views only hand it out.
inline plat::HWND FakeWindow(int n) { return reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(0x1000 + n)); }

class FakeAboutView : public AboutDialogView {
 public:
  static inline int made = 0;
  // Static, so the texts can be read without a pointer to the view; a test has to clear them, or
  // it sees those of the test before.
  static inline std::map<int32_t, std::string> texts;
  static inline bool failNext = false;
  static std::unique_ptr<AboutDialogView> Make(plat::HWND) {
    if (failNext) return nullptr;
    auto view = std::make_unique<FakeAboutView>();
    ++made;
    // Filled in before the view is returned, so the dialog's setup may use only the view passed to
    // it.
    AboutDialog::OnInitDialog(*view);
    return view;
  }
  plat::HWND Window() const override { return FakeWindow(102); }
  void SetItemText(int32_t item, const char* text) override { texts[item] = text; }
  void Destroy() override {
    // The flag is set first, so no member is touched once the dialog has heard that its window is
    // gone.
    destroyed = true;
    AboutDialog::OnDestroy();
  }
  bool destroyed = false;
};

class FakeProblemView : public ProblemPlayerView {
 public:
  // A borrowed pointer: the dialog owns the view, and the destructor clears this when the view
  // goes.
  static inline FakeProblemView* last = nullptr;
  static inline int32_t lastResource = 0;
  static inline bool failNext = false;
  static std::unique_ptr<ProblemPlayerView> Make(plat::HWND, int32_t resource) {
    if (failNext) return nullptr;
    auto view = std::make_unique<FakeProblemView>();
    last = view.get();
    lastResource = resource;
    ProblemPlayerDialog::OnInitDialog(*view, resource);
    return view;
  }
  ~FakeProblemView() override {
    // Cleared only if it still points here, since a newer view may already have taken its place.
    if (last == this) last = nullptr;
  }
  plat::HWND Window() const override { return FakeWindow(2002); }
  void AddPlayer(const char* name) override { entries.push_back(name); }
  int32_t GetSelection() const override { return selection; }
  xString GetEntryText(int32_t index) const override {
    // An index of -1, for nothing chosen, or one past the end gives an empty string.
    return index >= 0 && index < static_cast<int32_t>(entries.size()) ? xString(entries[size_t(index)].c_str())
                                                                        : xString();
  }
  xString GetItemText(int32_t item) const override {
    // Works like an editable list: typed text wins over the chosen entry, and with neither the
    // result is empty.
    if (item == PROBLEM_ITEM_PLAYER && typed.empty()) return GetEntryText(selection);
    if (item == PROBLEM_ITEM_PLAYER) return xString(typed.c_str());
    auto it = texts.find(item);
    return it == texts.end() ? xString() : xString(it->second.c_str());
  }
  void SetItemText(int32_t item, const char* text) override { texts[item] = text; }
  void SetCheck(int32_t item, bool checked) override { checks[item] = checked; }
  bool IsChecked(int32_t item) const override {
    // Looks up without inserting, so an item never set reads as unchecked.
    auto it = checks.find(item);
    return it != checks.end() && it->second;
  }
  void Enable(int32_t item, bool enabled) override { enables[item] = enabled; }
  void Focus(int32_t item) override { focused = item; }
  void ShowError(const char* text, const char* caption) override { errors.push_back(std::string(caption) + ": " + text); }
  void Show() override { shown = true; }
  void Hide() override { shown = false; }
  void Destroy() override {
    destroyed = true;
    ProblemPlayerDialog::OnDestroy();
  }
  // What the player does in the dialog.
  void Choose(int32_t index) {
    // The new state is stored before the command goes out, because the dialog logic reads the
    // selection back while handling it. Old typed text would hide the choice, so it is cleared.
    selection = index;
    typed.clear();
    ProblemPlayerDialog::OnCommand(PROBLEM_ITEM_PLAYER, 1);
  }
  void Tick(int32_t item, bool on) {
    // The box changes before the command, so the dialog sees the new state.
    checks[item] = on;
    ProblemPlayerDialog::OnCommand(item, 0);
  }
  void Press(int32_t item) { ProblemPlayerDialog::OnCommand(item, 0); }

  std::vector<std::string> entries;
  int32_t selection = -1;
  std::string typed;
  std::map<int32_t, std::string> texts;
  std::map<int32_t, bool> checks;
  std::map<int32_t, bool> enables;
  int32_t focused = 0;
  std::vector<std::string> errors;
  bool shown = false;
  bool destroyed = false;
};

// The game client as the screens see it: commands go to `commands`.
class TestHost : public ScreenHost {
 public:
  EventHandler* CommandTarget() override { return commands; }
  int16_t IsFaceOffRoundActive() override { return faceOff; }
  void Close() override { ++closes; }
  EventHandler* commands = nullptr;
  int16_t faceOff = 0;
  int closes = 0;
};

}  // namespace widgettest
