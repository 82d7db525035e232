// Remembered passwords without a secret service: kept in the user's private
// file (checked with stat), the members listed most recent first, and the
// old "Sesame" value moved out of the registry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "LoginTestHome.h"
#include "ScriptedDialogs.h"
#include "TestShell.h"
#include "core/SettingsAccess.h"
#include "core/ShellSettings.h"
#include "login/LoginControlIds.h"
#include "login/PasswordBlock.h"
#include "login/RememberedPasswords.h"
#include "login/ZEVloginDlg.h"
#include "login/ZEVloginMgr.h"
#include "plat/clock.h"
#include "plat/secret_store.h"

namespace shell_login_test {
namespace {

using namespace shell::login_ids;
using shell::kUserRoot;

constexpr const char* kOlderKey = "Software\\Tamber\\TamberNW";

// An old block as the Part's table lays it out, built here by hand.
std::vector<uint8_t> OldBlock(const std::string& password, uint8_t filler = 0x0F, uint32_t length = 0xFFFFFFFF) {
  if (length == 0xFFFFFFFF) length = static_cast<uint32_t>(password.size());
  std::vector<uint8_t> block(251, filler);
  for (int i = 0; i < 4; ++i) block[i] = uint8_t(length >> (8 * i));
  std::copy(password.begin(), password.end(), block.begin() + 4);
  return block;
}

// Every file under a folder, concatenated.
std::string AllFilesUnder(const std::string& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) all += testing_support::readFile(entry.path().string());
  return all;
}

class RememberedPasswords : public LoginTestHome {
 protected:
  RememberedPasswords() : fake_(FAKE_AUTH_MODULE), shell_(FAKE_AUTH_MODULE) {}
  void SetUp() override { ASSERT_TRUE(shell::SetRememberPass(true)); }

  std::string SecretFile() const { return inHome("secrets/secrets.txt"); }
  static unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }

  FakeAuthModule fake_;
  TestShell shell_;
  ScriptedDialogHost dialogs_;
  MessageBoxAnswerer answerer_;
};

TEST_F(RememberedPasswords, KeptInAFileOnlyTheUserMayRead) {
  EXPECT_EQ(plat::usableSecretPlace(), plat::SecretPlace::privateFile);
  shell::StorePlayerPassword("Mia", "tulip-42", true);
  EXPECT_EQ(shell::LoadPlayerPassword("Mia", nullptr), "tulip-42");
  EXPECT_EQ(shell::LoadPlayerPassword("MIA", nullptr), "tulip-42");  // one registry key, one password
  EXPECT_EQ(ModeOf(SecretFile()), 0600u);
  EXPECT_EQ(ModeOf(inHome("secrets")), 0700u);
  EXPECT_TRUE(shell::SettingsReadBinary(kUserRoot, "Players\\Mia\\Sesame").empty());
  // Nothing but the secret file holds the password.
  std::filesystem::remove(SecretFile());
  EXPECT_EQ(AllFilesUnder(inHome("")).find("tulip-42"), std::string::npos);
  EXPECT_FALSE(Leaked("tulip-42"));
}

TEST_F(RememberedPasswords, ForgottenWhenRememberingIsOffButTheMemberStaysListed) {
  shell::StorePlayerPassword("mia", "tulip-42", true);
  ASSERT_TRUE(shell::SetRememberPass(false));
  shell::StorePlayerPassword("mia", "tulip-42", false);
  EXPECT_EQ(shell::LoadPlayerPassword("mia", nullptr), "tulip-42");  // forget not asked
  shell::StorePlayerPassword("mia", "tulip-42", true);
  EXPECT_EQ(shell::LoadPlayerPassword("mia", nullptr), "");
  std::vector<std::string> members;
  shell::ListPlayers(members, true, true, "");
  EXPECT_EQ(members, std::vector<std::string>{"mia"});
}

TEST_F(RememberedPasswords, MembersAreListedMostRecentFirst) {
  auto stamp = [](const std::string& member, uint64_t time) {
    shell::SettingsWriteDword(kUserRoot, "Players\\" + member + "\\LastLIHigh", uint32_t(time));
    shell::SettingsWriteDword(kUserRoot, "Players\\" + member + "\\LastLILow", uint32_t(time >> 32));
  };
  const uint64_t now = plat::fileTimeNow();
  stamp("old", now - 1000);
  stamp("new", now);
  shell::SettingsCreateKey(kUserRoot, "Players\\unstamped\\");  // counts as 2^32
  stamp("twin", now - 1000);                                     // equal stamps keep their order
  shell::SettingsWriteDword(kUserRoot, "Players\\elder\\TimeStamp", 900000000, kOlderKey);
  shell::SettingsWriteDword(kUserRoot, "Players\\ancient\\TimeStamp", 5, kOlderKey);
  shell::SettingsWriteDword(kUserRoot, "Players\\new\\TimeStamp", 999999999, kOlderKey);  // listed once

  EXPECT_EQ(shell::GetPlayerStamp("unstamped", false), int64_t(1) << 32);
  EXPECT_EQ(shell::GetPlayerStamp("new", false), int64_t(now));
  std::vector<std::string> members;
  EXPECT_EQ(shell::ListPlayers(members, true, true, ""), 6u);
  EXPECT_EQ(members[0], "new");
  // "old" and "twin" share a stamp: the order in which the registry lists them.
  std::vector<std::string> keys;
  shell::SettingsListKeys(kUserRoot, "Players", keys);
  const bool oldFirst = std::find(keys.begin(), keys.end(), "old") < std::find(keys.begin(), keys.end(), "twin");
  EXPECT_EQ(members[1], oldFirst ? "old" : "twin");
  EXPECT_EQ(members[2], oldFirst ? "twin" : "old");
  EXPECT_EQ((std::vector<std::string>(members.begin() + 3, members.end())),
            (std::vector<std::string>{"unstamped", "elder", "ancient"}));

  members.clear();
  shell::ListPlayers(members, false, false, "NEW");  // without the member logged in
  EXPECT_EQ(std::count(members.begin(), members.end(), "new"), 0);
  EXPECT_EQ(members.size(), 3u);

  shell::StampPlayerLogin("old");
  const uint64_t stamped = uint64_t(shell::GetPlayerStamp("old", false));
  EXPECT_GE(stamped, now);
  EXPECT_LE(stamped, plat::fileTimeNow());
  // The low half is under "LastLIHigh".
  EXPECT_EQ(shell::SettingsReadDword(kUserRoot, "Players\\old\\LastLIHigh", 0), uint32_t(stamped));
}

TEST_F(RememberedPasswords, AnOldStoredPasswordIsMovedOutOfTheRegistry) {
  shell::ZEVloginMgr manager(shell_, dialogs_);
  ASSERT_TRUE(shell::SettingsWriteBinary(kUserRoot, "Players\\mia\\Sesame", OldBlock("tulip-42")));
  ASSERT_TRUE(shell::SettingsWriteString(kUserRoot, "Players\\mia\\Password", "older-plain", kOlderKey));
  EXPECT_EQ(shell::LoadPlayerPassword("mia", &manager), "tulip-42");
  EXPECT_TRUE(shell::SettingsReadBinary(kUserRoot, "Players\\mia\\Sesame").empty());
  EXPECT_EQ(fake_.State().decryptCalls, 1);
  EXPECT_EQ(shell::LoadPlayerPassword("mia", &manager), "tulip-42");  // from the secret store now
  EXPECT_EQ(fake_.State().decryptCalls, 1);
  // The older client's value is that client's.
  EXPECT_EQ(shell::SettingsReadString(kUserRoot, "Players\\mia\\Password", "", kOlderKey), "older-plain");
}

TEST_F(RememberedPasswords, BlocksThatFailTheirCheckRecallNothing) {
  shell::ZEVloginMgr manager(shell_, dialogs_);
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
  };
  std::vector<uint8_t> shortBlock = OldBlock("pw");
  shortBlock.resize(250);
  const Case cases[] = {
      {"wrong filler", OldBlock("tulip-42", 0x0E)},
      {"length past the block", OldBlock("tulip-42", 0x0F, 248)},
      {"shorter than 251", shortBlock},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(shell::SettingsWriteBinary(kUserRoot, "Players\\ann\\Sesame", c.block));
    EXPECT_EQ(shell::LoadPlayerPassword("ann", &manager), "") << c.name;
    EXPECT_FALSE(shell::SettingsReadBinary(kUserRoot, "Players\\ann\\Sesame").empty()) << c.name;
  }
  // A member known only to the older client recalls its plain password.
  ASSERT_TRUE(shell::SettingsWriteString(kUserRoot, "Players\\bo\\Password", "older-plain", kOlderKey));
  EXPECT_EQ(shell::LoadPlayerPassword("bo", &manager), "older-plain");
  // The shell's block of a 10-character password: 251 bytes, 237 of filler.
  EXPECT_EQ(manager.EncryptPassword(shell::PasswordKey("ann"), "0123456789"), OldBlock("0123456789"));
}

TEST_F(RememberedPasswords, AnOldValueMadeByTheLibraryItselfIsRecalled) {
  // The old shell encrypted the block with AuthEncrypt under the member's
  // key; here the library does the same, as a peer.
  plat::HMODULE library = plat::loadModule(ZEV_AUTH_MODULE);
  ASSERT_NE(library, nullptr);
  auto encrypt = reinterpret_cast<zevauth::AuthCryptFn>(plat::getProcAddressByOrdinal(library, 4));
  ASSERT_NE(encrypt, nullptr);
  const shell::PasswordKeyBytes key = shell::PasswordKey("Mia");
  const std::vector<uint8_t> block = OldBlock("tulip-42");
  int size = 0;
  ASSERT_EQ(encrypt(key.data(), 31, block.data(), 251, nullptr, &size), 0);
  std::vector<uint8_t> sesame(static_cast<size_t>(size));
  ASSERT_EQ(encrypt(key.data(), 31, block.data(), 251, sesame.data(), &size), 0);
  ASSERT_TRUE(shell::SettingsWriteBinary(kUserRoot, "Players\\Mia\\Sesame", sesame));

  TestShell realLibrary(ZEV_AUTH_MODULE);
  shell::ZEVloginMgr manager(realLibrary, dialogs_);
  EXPECT_EQ(shell::LoadPlayerPassword("mia", &manager), "tulip-42");
  EXPECT_TRUE(shell::SettingsReadBinary(kUserRoot, "Players\\Mia\\Sesame").empty());
  std::string kept;
  EXPECT_EQ(plat::lookupSecret({shell::kPasswordCollection, "MIA"}, kept), plat::SecretPlace::privateFile);
  EXPECT_EQ(kept, "tulip-42");
  plat::freeModule(library);
}

TEST_F(RememberedPasswords, TheLoginDialogFillsInTheRememberedPassword) {
  shell::StorePlayerPassword("ann", "ann-pass", true);
  shell::StorePlayerPassword("mia", "mia-pass", true);
  shell::SettingsWriteDword(kUserRoot, "Players\\ann\\LastLILow", 7);
  shell::SettingsWriteDword(kUserRoot, "Players\\mia\\LastLILow", 8);  // the most recent
  shell::ZEVloginDlg dialog(nullptr, "");
  FakeDialogView view(ControlsOf(kLoginTemplate));
  dialog.OnInitDialog(view);
  EXPECT_EQ(view.At(kMemberName).items, (std::vector<std::string>{"mia", "ann"}));
  EXPECT_EQ(view.ListSelection(kMemberName), 0);
  EXPECT_EQ(view.ItemText(kPassword), "mia-pass");

  view.Select(dialog, kMemberName, 1);
  EXPECT_EQ(view.ItemText(kPassword), "ann-pass");
  view.Type(kMemberName, "mia");
  view.Click(dialog, kMemberName, shell::kNotifyEditUpdate);
  EXPECT_EQ(view.ItemText(kPassword), "mia-pass");

  // Unticking the box with a password typed keeps it; ticking it with an
  // empty field fills in the typed member's password.
  view.SetItemChecked(kRememberPassword, false);
  view.Click(dialog, kRememberPassword);
  EXPECT_EQ(view.ItemText(kPassword), "mia-pass");
  view.Type(kPassword, "");
  view.Type(kMemberName, "ann");
  view.SetItemChecked(kRememberPassword, true);
  view.Click(dialog, kRememberPassword);
  EXPECT_EQ(view.ItemText(kPassword), "ann-pass");
  // Unticked, a chosen member fills in nothing.
  view.SetItemChecked(kRememberPassword, false);
  view.Select(dialog, kMemberName, 0);
  EXPECT_EQ(view.ItemText(kPassword), "");
}

}  // namespace
}  // namespace shell_login_test
