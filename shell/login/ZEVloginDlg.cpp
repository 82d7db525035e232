/*
 * Lets a member pick or type a name and fills in the password remembered for it. Opening the
 * dialog lists the known members and selects the first through the same handler as a member's own
 * choice. A passed OK keeps the texts for the getters, then ends the run.
 */
#include "login/ZEVloginDlg.h"

#include <vector>

#include "core/ShellSettings.h"
#include "login/LoginControlIds.h"
#include "login/ViewItemCheck.h"

namespace shell {

using namespace login_ids;

ZEVloginDlg::ZEVloginDlg(PasswordBlockCipher* cipher, std::string currentMember)
    : DialogLogic(kLoginTemplate, kLinkControl, kHelpControl), cipher_(cipher), currentMember_(std::move(currentMember)) {}

bool ZEVloginDlg::OnInitDialog(DialogView& view) {
  DialogLogic::OnInitDialog(view);
  view.LimitItemText(kMemberName, kMemberNameLimit);
  view.LimitItemText(kPassword, kPasswordLimit);
  // Set before the first selection below, because FillPassword reads this box.
  view.SetItemChecked(kRememberPassword, GetRememberPass());
  std::vector<std::string> members;
  ListPlayers(members, true, true, currentMember_);
  for (const std::string& member : members) view.AddListItem(kMemberName, member);
  if (!members.empty()) {
    view.SetListSelection(kMemberName, 0);
    // Selecting by message sends no notification, so the handler is called directly.
    OnCommand(view, kMemberName, kNotifySelectionChange);
  }
  return true;
}

bool ZEVloginDlg::OnCommand(DialogView& view, int id, int code) {
  switch (id) {
    case 1: {
      std::string member, password;
      if (ValidateDlgItem(view, kMemberName, kMemberLabel, member, kMemberNameLimit, true) &&
          ValidateDlgItem(view, kPassword, kPasswordLabel, password, kPasswordLimit, true)) {
        memberName_ = std::move(member);
        password_ = std::move(password);
        // Saved before the login runs, since StorePlayerPassword later decides by this setting.
        SetRememberPass(view.IsItemChecked(kRememberPassword));
        view.End(1);
      }
      return true;
    }
    case kRememberPassword:
      // Only an empty field is filled, so toggling the box does not overwrite a typed password.
      if (view.ItemText(kPassword).empty()) FillPassword(view, TypedName(view));
      return true;
    case kMemberName:
      if (code == kNotifySelectionChange) {
        const int selected = view.ListSelection(kMemberName);
        // Taken from the list, because the edit field still shows the former text during this
        // notification.
        if (selected >= 0) FillPassword(view, view.ListItemText(kMemberName, selected));
      } else if (code == kNotifyEditUpdate) {
        FillPassword(view, TypedName(view));
      }
      return true;
    case kNewAccountButton:
      view.End(kNewAccountResult);
      return true;
    default:
      return DialogLogic::OnCommand(view, id, code);
  }
}

// Writes the field in every case: with the box clear, no name or nothing remembered, the former
// password is emptied out.
void ZEVloginDlg::FillPassword(DialogView& view, const std::string& member) {
  std::string password;
  if (view.IsItemChecked(kRememberPassword) && !member.empty()) password = LoadPlayerPassword(member, cipher_);
  view.SetItemText(kPassword, password);
}

std::string ZEVloginDlg::TypedName(const DialogView& view) const {
  std::string name = view.ItemText(kMemberName);
  if (name.size() > kMaxItemText) name.resize(kMaxItemText);
  return name;
}

}  // namespace shell
