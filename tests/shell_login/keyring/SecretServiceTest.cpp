// Remembered passwords with a desktop secret service: run by with-keyring.sh
// inside a private D-Bus session with gnome-keyring unlocked. secret-tool,
// a separate client of the same service, is the oracle for what the keyring
// holds.
#include <gtest/gtest.h>


#include "../shell_core/ShellTestHome.h"
#include "LoginTestHome.h"
#include "ScriptedDialogs.h"
#include "TestShell.h"
#include "core/SettingsAccess.h"
#include "core/ShellSettings.h"
#include "login/RememberedPasswords.h"
#include "login/ZEVloginMgr.h"
#include "plat/secret_store.h"

namespace shell_login_test {
namespace {

using shell::kUserRoot;

// What secret-tool finds for the member's account (empty: nothing).
std::string KeyringHolds(const std::string& account) {
  return shell_test::CommandOutput("secret-tool lookup collection '" + std::string(shell::kPasswordCollection) +
                                   "' account '" + account + "' 2>/dev/null");
}

bool RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class SecretService : public LoginTestHome {
 protected:
  SecretService() : LoginTestHome(true) {}
  void SetUp() override {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run through with-keyring.sh";
    ASSERT_TRUE(shell::SetRememberPass(true));
  }
  std::string FileText() const { return testing_support::readFile(inHome("secrets/secrets.txt")); }
  MessageBoxAnswerer answerer_;
};

TEST_F(SecretService, PasswordsGoToTheKeyringAndNowhereElse) {
  ASSERT_EQ(plat::usableSecretPlace(), plat::SecretPlace::secretService);
  shell::StorePlayerPassword("Mia", "tulip-42", true);
  EXPECT_EQ(KeyringHolds("MIA"), "tulip-42");
  EXPECT_EQ(shell::LoadPlayerPassword("mia", nullptr), "tulip-42");
  EXPECT_EQ(FileText(), "");
  EXPECT_TRUE(shell::SettingsReadBinary(kUserRoot, "Players\\Mia\\Sesame").empty());

  // Forgetting removes it from the keyring.
  ASSERT_TRUE(shell::SetRememberPass(false));
  shell::StorePlayerPassword("Mia", "tulip-42", true);
  EXPECT_EQ(KeyringHolds("MIA"), "");
  EXPECT_EQ(shell::LoadPlayerPassword("mia", nullptr), "");
  EXPECT_FALSE(Leaked("tulip-42"));
}

TEST_F(SecretService, ACopyKeptInTheFileWithoutTheServiceMovesToIt) {
  {
    // No bus for a while: the private file keeps the password.
    EnvironmentOverride noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    shell::StorePlayerPassword("ann", "ann-pass", true);
  }
  EXPECT_NE(FileText(), "");
  EXPECT_EQ(KeyringHolds("ANN"), "");
  EXPECT_EQ(shell::LoadPlayerPassword("ann", nullptr), "ann-pass");  // found in the file
  shell::StorePlayerPassword("ann", "ann-pass2", true);
  EXPECT_EQ(KeyringHolds("ANN"), "ann-pass2");
  EXPECT_EQ(FileText(), "");  // one copy only
}

TEST_F(SecretService, AnOldStoredPasswordMovesIntoTheKeyring) {
  FakeAuthModule fake(FAKE_AUTH_MODULE);
  TestShell shell(FAKE_AUTH_MODULE);
  ScriptedDialogHost dialogs;
  shell::ZEVloginMgr manager(shell, dialogs);
  std::vector<uint8_t> block(251, 0x0F);  // the old block, as its table lays it out
  const std::string password = "tulip-42";
  block[0] = uint8_t(password.size());
  block[1] = block[2] = block[3] = 0;
  std::copy(password.begin(), password.end(), block.begin() + 4);
  ASSERT_TRUE(shell::SettingsWriteBinary(kUserRoot, "Players\\mia\\Sesame", block));
  EXPECT_EQ(shell::LoadPlayerPassword("mia", &manager), "tulip-42");
  EXPECT_EQ(KeyringHolds("MIA"), "tulip-42");
  EXPECT_TRUE(shell::SettingsReadBinary(kUserRoot, "Players\\mia\\Sesame").empty());
}

TEST_F(SecretService, ALockedKeyringIsNeverAskedToUnlock) {
  // Locked through the service's own Lock call (it needs no prompt).
  ASSERT_TRUE(RunQuietly("dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
                         "org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login"));
  EXPECT_EQ(plat::usableSecretPlace(), plat::SecretPlace::privateFile);
  shell::StorePlayerPassword("bo", "bo-pass", true);  // no prompt: the file takes it
  EXPECT_EQ(shell::LoadPlayerPassword("bo", nullptr), "bo-pass");
  EXPECT_NE(FileText(), "");
}

}  // namespace
}  // namespace shell_login_test
