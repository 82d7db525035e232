/*
 * Brings the member's profile, the shared fields and the profile dialog into line through the
 * profile service. The sign-in check asks the user only when the profile is absent or lacks a
 * required field, then saves the answer and reads back what the caller wants. The editor always
 * asks. Both send the dialog's values by way of the fields, so the shared copy changes before the
 * service has accepted them.
 */
#include "login/ProfileCheck.h"

#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "login/AuthRecords.h"
#include "login/ZEVprofileDlg.h"

namespace shell {
namespace {

enum ProfileString : plat::UINT {
  kStringRetrievingProfile = 120,
  kStringNoProfileServer = 121,
  kStringUpdateFailed = 122,
  kStringCreateFailed = 123,
  kStringReadFailed = 124,
};

void ShowError(plat::UINT id) { ShellMessageBox(plat::MB_OK, kMessageError, "%s", LoadShellString(id).c_str()); }

// Shows the message before asking for the quit, so the user has read the reason by the time the
// shell starts to close.
ProfileCheckOutcome QuitWith(LoginShellSeam& shell, plat::UINT id) {
  ShowError(id);
  shell.RequestQuit();
  return ProfileCheckOutcome::kQuit;
}

// Shows the profile dialog filled from fields; on OK the fields take its
// values and the record the fields'.
bool AskProfile(ProfileFields& fields, DialogHost& dialogs, bool confirmCancel, AuthProfileRecord& record) {
  ZEVprofileDlg dialog;
  dialog.LoadFrom(fields);
  dialog.SetConfirmCancel(confirmCancel);
  // Anything but OK, a dialog that could not be made included, leaves fields and record untouched.
  if (dialogs.RunModal(dialog, nullptr) != 1) return false;
  dialog.StoreTo(fields);
  fields.ToRecord(record);
  return true;
}

}  // namespace

ProfileCheckOutcome CheckMemberProfile(ProfileService& profiles, ProfileFields& fields, DialogHost& dialogs,
                                       LoginShellSeam& shell, int32_t readMask) {
  const int32_t required = fields.GetRequiredMask();
  if (shell.DownloadsDone()) shell.SetStatus(LoadShellString(kStringRetrievingProfile), " ");

  int held = 0;
  const int query = profiles.QueryProfile(-1, &held);
  // A missing profile is a normal answer here and leads to creation below; other non-zero results
  // end the sign-in.
  if (query != 0 && query != kNoProfile) return QuitWith(shell, kStringNoProfileServer);
  const bool hasProfile = query == 0;

  AuthProfileRecord record;
  // With required 0x000C and held 0x0004 the AND gives 0x0004, so the dialog is shown. With
  // nothing required, an existing profile passes without it.
  if (!hasProfile || (held & required) != required) {
    if (hasProfile) {
      int mask = 0;
      profiles.ReadProfile(record.data(), &mask);
      fields.FromRecord(record);
    }
    // A fresh record, because ToRecord skips empty fields: in a reused one, the slot of a field
    // the user cleared would keep its old text.
    AuthProfileRecord answer;
    if (!AskProfile(fields, dialogs, true, answer)) {
      shell.RequestQuit();
      return ProfileCheckOutcome::kQuit;
    }
    if (hasProfile) {
      int value = 0;
      if (profiles.UpdateProfile(answer.data(), &value) != 0) return QuitWith(shell, kStringUpdateFailed);
    } else if (profiles.CreateProfile(answer.data()) != 0) {
      return QuitWith(shell, kStringCreateFailed);
    }
  }

  if (readMask != 0) {
    AuthProfileRecord read;
    // Narrows the request, since a new record's mask asks for every field.
    read.SetMask(readMask);
    int mask = 0;
    if (profiles.ReadProfile(read.data(), &mask) != 0) return QuitWith(shell, kStringReadFailed);
    fields.FromRecord(read);
  }
  return ProfileCheckOutcome::kContinue;
}

int EditProfile(ProfileService& profiles, ProfileFields& fields, DialogHost& dialogs) {
  AuthProfileRecord record;
  int mask = 0;
  const int read = profiles.ReadProfile(record.data(), &mask);
  if (read != 0 && read != kNoProfile) {
    ShowError(kStringNoProfileServer);
    return read;
  }
  const bool hasProfile = read == 0;
  fields.FromRecord(record);
  AuthProfileRecord answer;
  // Cancel counts as success, so a caller cannot tell it from a saved profile.
  if (!AskProfile(fields, dialogs, false, answer)) return 0;
  if (hasProfile) {
    int value = 0;
    const int result = profiles.UpdateProfile(answer.data(), &value);
    if (result != 0) ShowError(kStringUpdateFailed);
    return result;
  }
  const int result = profiles.CreateProfile(answer.data());
  if (result != 0) ShowError(kStringCreateFailed);
  return result;
}

}  // namespace shell
