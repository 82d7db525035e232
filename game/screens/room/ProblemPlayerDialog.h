#pragma once
// The modeless dialog in which the player picks another player of the room
// and either stops seeing that player's chat lines (ignore) or files a
// complaint with the room's bot: dialog resource 2002 (the form), or 2003
// when nobody else is in the room. The ignore choice goes as ET_ChatCommand
// kind 3 to the game client (which hands it to the chat box), the complaint
// as ET_Complain to the protocol master, both sent by the owner (the control
// panel). While it is open the game thread's pump passes it its messages.
// One dialog at a time. Game thread only.
//
// The dialog's window is a view (ProblemPlayerView): by default the dialog
// toolkit's window of template 2002 or 2003 (MakeProblemPlayerWindow,
// ProblemPlayerWindow.cpp), whose
// dialog procedure forwards its messages here.

#include <cstdint>
#include <memory>

#include "duvo/core/xAllocator.h"
#include "plat/types.h"

class EventHandler;

enum ProblemPlayerItem : int32_t {
  PROBLEM_ITEM_OK = 1,
  PROBLEM_ITEM_CANCEL = 2,
  PROBLEM_ITEM_PLAYER = 1000,
  PROBLEM_ITEM_IGNORE = 1001,
  PROBLEM_ITEM_COMPLAIN = 1002,
  PROBLEM_ITEM_BAD_LANGUAGE = 1003,
  PROBLEM_ITEM_HARASSMENT = 1004,
  PROBLEM_ITEM_OTHER = 1005,
  PROBLEM_ITEM_DESCRIPTION = 1006,
};

enum ProblemPlayerResource : int32_t {
  PROBLEM_FORM = 2002,
  PROBLEM_NOBODY = 2003,
};

// The notices to the owner's function.
enum ProblemPlayerNotice : int32_t {
  PROBLEM_NOTICE_OK = 0,
  PROBLEM_NOTICE_CANCEL = 1,
  PROBLEM_NOTICE_CLOSED = 2,
};

class ProblemPlayerView {
 public:
  virtual ~ProblemPlayerView() = default;
  // The dialog's window (never null while the view exists).
  virtual plat::HWND Window() const = 0;
  // The player combo box: entries in order, the selected index (-1 none),
  // an entry's text and the box's own (possibly typed) text.
  virtual void AddPlayer(const char* name) = 0;
  virtual int32_t GetSelection() const = 0;
  virtual xString GetEntryText(int32_t index) const = 0;
  virtual xString GetItemText(int32_t item) const = 0;
  virtual void SetItemText(int32_t item, const char* text) = 0;
  virtual void SetCheck(int32_t item, bool checked) = 0;
  virtual bool IsChecked(int32_t item) const = 0;
  virtual void Enable(int32_t item, bool enabled) = 0;
  virtual void Focus(int32_t item) = 0;
  // An error box over the dialog (OK only).
  virtual void ShowError(const char* text, const char* caption) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Destroys the window; OnDestroy is called from inside.
  virtual void Destroy() = 0;
};

// Makes the view of `resource` (2002 or 2003), modeless over `parent`, and
// sends it OnInitDialog; null when the dialog cannot be made. Null installs
// the toolkit's window again.
using ProblemPlayerViewFactory = std::unique_ptr<ProblemPlayerView> (*)(plat::HWND parent, int32_t resource);
void SetProblemPlayerViewFactory(ProblemPlayerViewFactory factory);
// The factory installed by default: the toolkit's window of the template.
std::unique_ptr<ProblemPlayerView> MakeProblemPlayerWindow(plat::HWND parent, int32_t resource);

class ProblemPlayerDialog {
 public:
  // notice(what, 0, owner).
  using Notify = void (*)(int32_t notice, int32_t zero, EventHandler* owner);
  static constexpr size_t kNameSize = 64;
  static constexpr size_t kDescriptionSize = 513;
  static constexpr const char* kNoSelectionText = "Please select a Problem Player from the list.";
  static constexpr const char* kNoSelectionCaption = "Problem Player Error";

  // The dialog's window, or null when it could not be made.
  static plat::HWND Open(plat::HWND parent, Notify notify, EventHandler* owner);
  // Destroys the dialog; with `tell` the owner hears PROBLEM_NOTICE_CLOSED.
  static void Close(int16_t tell);
  static void Hide();
  static void Restore();
  static bool IsOpen();
  static plat::HWND Window();
  // Whether the chat box ignores the player of a combo-box entry.
  static bool IsIgnored(int32_t index);
  // The resource the open dialog was made from (0 when none).
  static int32_t Resource();

  // The dialog procedure, forwarded by the view.
  static void OnInitDialog(ProblemPlayerView& view, int32_t resource);
  static void OnCommand(int32_t item, int32_t notification);
  static void OnDestroy();
};
