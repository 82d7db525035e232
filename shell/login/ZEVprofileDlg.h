#pragma once
// The profile dialog (template 153, "User Profile"): real name, e-mail,
// phone, birth date (month, day, year), address, city, state, postal code,
// gender. A "*" marks the required groups. OK rebuilds the 18 fields from
// the controls, checking each in a fixed order; the first check that fails
// for a required field (or always fails) tells the member why and keeps the
// dialog open. With confirm-cancel set, Cancel asks first (string 168).
//
// Texts from the profile server are cut to their control's limit before
// they reach a control.

#include <cstdint>
#include <string>

#include "login/DialogLogic.h"
#include "login/ProfileFields.h"

namespace shell {

class ZEVprofileDlg : public DialogLogic {
 public:
  static constexpr int kTemplate = 153;

  ZEVprofileDlg();

  void LoadFrom(const ProfileFields& fields);
  void StoreTo(ProfileFields& fields) const;
  void SetConfirmCancel(bool confirm) { confirmCancel_ = confirm; }

  bool OnInitDialog(DialogView& view) override;
  bool OnCommand(DialogView& view, int id, int code) override;

  const ProfileTexts& Fields() const { return fields_; }

 private:
  bool Required(int field) const { return (required_ & FieldBit(field)) != 0; }
  // Rebuilds the fields from the controls; false (after telling why) when a
  // check fails.
  bool TakeControls(DialogView& view);

  ProfileTexts fields_;
  int32_t required_ = 0;
  bool confirmCancel_ = true;
};

}  // namespace shell
