#pragma once
// DialogLogic: the part of every shell dialog that is not its window. It
// knows its template and its link and help controls, handles OK and Cancel,
// and lets subclasses fill the controls (OnInitDialog) and react to commands
// (OnCommand). A host (DialogView.h) calls these on the dialog's thread.

#include "login/DialogView.h"

namespace shell {

class DialogLogic {
 public:
  DialogLogic(int templateId, int linkControlId, int helpControlId)
      : templateId_(templateId), linkControlId_(linkControlId), helpControlId_(helpControlId) {}
  virtual ~DialogLogic() = default;

  int TemplateId() const { return templateId_; }
  int LinkControlId() const { return linkControlId_; }
  int HelpControlId() const { return helpControlId_; }

  // True: the host gives the default focus.
  virtual bool OnInitDialog(DialogView& view);
  // OK (1) and Cancel (2) end the run with their id; the link control (code
  // 0) opens the home page, the help control the help page. True when handled.
  virtual bool OnCommand(DialogView& view, int id, int code);

 private:
  int templateId_;
  int linkControlId_;
  int helpControlId_;
};

}  // namespace shell
