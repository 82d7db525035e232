#pragma once
// The profile steps of the game sign-in, and the profile editor.
//
// CheckMemberProfile is steps 1 to 6 of the game sign-in thread: make sure
// the member's profile holds every required field (asking with the profile
// dialog when it does not, and creating or updating the profile), then read
// the fields the game may ask for. Its failures show their message (121 to
// 124) and ask the shell to quit; a cancelled dialog quits silently.
//
// EditProfile is the exported profile editor: reads the profile, shows the
// dialog (no confirmation on Cancel) and writes it back.
//
// Both run on the caller's thread and block in the profile calls and the
// dialog (run modally, without owner).

#include <cstdint>

#include "login/DialogView.h"
#include "login/LoginShellSeam.h"
#include "login/ProfileFields.h"
#include "login/ProfileService.h"

namespace shell {

// The result of a profile call when the member has no profile yet.
inline constexpr int kNoProfile = -15;

enum class ProfileCheckOutcome {
  kContinue,  // go on with the game sign-in
  kQuit,      // the shell was asked to quit; the sign-in ends
};

ProfileCheckOutcome CheckMemberProfile(ProfileService& profiles, ProfileFields& fields, DialogHost& dialogs,
                                       LoginShellSeam& shell, int32_t readMask);

// 0 on success or cancel, else the failing call's result.
int EditProfile(ProfileService& profiles, ProfileFields& fields, DialogHost& dialogs);

}  // namespace shell
