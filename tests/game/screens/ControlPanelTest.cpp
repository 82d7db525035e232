// The control panel over its art (picture 1000), with keys typed and
// clicks made in the game's window: the volume steps (each of the seven
// frames stays put), the sound switches and their settings in the client
// INI, Esc while the panel is up, the push buttons (never left busy), the
// problem-player dialog that cannot be made, and the About dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ScreenTestHost.h"
#include "WidgetFixture.h"
#include "game/core/GameClientServices.h"
#include "game/core/GameThreadState.h"
#include "game/core/XApplication.h"
#include "game/net/PlayerDBService.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/room/AboutDialog.h"
#include "game/screens/room/ControlPanel.h"
#include "game/screens/room/ProblemPlayerDialog.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "plat/dialog_automation.h"
#include "plat/input.h"
#include "plat/keys.h"
#include "plat/tempdir.h"

namespace {

using widgettest::StepClock;

// Every override but Escape is empty, so the only trace an Esc press leaves here is the count. It
// opens no panel by itself, and the test that uses it has to do that.
class FakeApplication : public XApplication {
 public:
  void Start() override {}
  void RunStep() override {}
  void Restart() override {}
  void Close() override {}
  void Activate(int16_t) override {}
  void Escape() override { ++escapes; }
  int escapes = 0;
};

// Runs a real ControlPanel under the recording parent, with its own services, screen host and
// client INI. SetUp registers pointers to members of this fixture in global places, and TearDown
// has to take each of them out again before the fixture goes.
class Panel : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The process id and the test's name give each test a folder of its own, so runs side by side
    // don't share an INI.
    folder = plat::tempFolder() + "panel-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder);
    services.SetClientIniPath((folder + "/Zant.ini").c_str());
    services.SetNickname("Tester");
    SetGameClientServices(&services);
    host.commands = parent.get();
    SetScreenHost(&host);
    // Mute flags and volume are global and may be left over from another test. Full volume is also
    // what makes Open() land on step 6, the start the later step checks count from.
    for (int ch = 0; ch < 4; ++ch) SetSoundMuted(ch, 0);
    SetMasterSoundVolume(1.0);
    panel = std::make_unique<ControlPanel>(parent.get());
    panel->Setup(30000);
  }
  void TearDown() override {
    // The panel goes first, while the services and the host it was set up with are still
    // registered. Only then are the dialogs closed and the global pointers cleared.
    panel.reset();
    ProblemPlayerDialog::Close(0);
    AboutDialog::Close();
    SetAboutDialogViewFactory(nullptr);
    SetProblemPlayerViewFactory(nullptr);
    xGameThread().application = nullptr;
    SetScreenHost(nullptr);
    SetGameClientServices(nullptr);
    PlayerDBService::Clear();
    std::filesystem::remove_all(folder);
    WidgetTest::TearDown();
  }
  // Clearing the recorded events at the end means a test's counts exclude the opening itself. A
  // failed assertion leaves only this helper, and the calling test goes on.
  void Open() {
    parent->SendEventCode(panel.get(), ET_Start);
    ASSERT_TRUE(UntilEvent(ET_Started));
    Step(2);
    parent->Clear();
  }
  // Draining after the keys lets a test check their effect on its very next line.
  void Keys(const std::string& keys) {
    Type(keys);
    Drain();
  }
  // The default of -99 is no value the panel stores in these tests, so a missing entry can't pass
  // for a stored 0.
  int32_t Setting(const char* key) { return services.GetPlayerSettingInt(key, -99); }

  std::string folder;
  GameClientServices services;
  widgettest::TestHost host;
  std::unique_ptr<ControlPanel> panel;
};

TEST_F(Panel, OpeningTakesTheNearestStepAndEachStepStaysShown) {
  // Opening changes the volume itself: 0.33 becomes the 0.50 of step 3, and the 3 is stored
  // without any key.
  SetMasterSoundVolume(0.33);
  Open();
  EXPECT_EQ(panel->GetStep(), 3);
  EXPECT_DOUBLE_EQ(GetMasterSoundVolume(), 0.50);
  EXPECT_EQ(Setting("Volume"), 3);
  Keys("+");
  EXPECT_DOUBLE_EQ(GetMasterSoundVolume(), 0.60);
  EXPECT_EQ(Setting("Volume"), 4);
  Step(20);  // well past the time a seven-frame run would take
  // The volume cel shows frame 41 plus the step, so step 4 gives 45. A cel left running through
  // its seven frames would have moved on during the 20 steps.
  EXPECT_EQ(panel->Layer()->GetCelFrame(ControlPanel::kVolumeCel), 41 + 4) << "the frame of step 4, held";
  // Three steps down from 4 give step 1, with volume 0.25 and frame 42.
  Keys("---");
  EXPECT_DOUBLE_EQ(GetMasterSoundVolume(), 0.25);
  Step(20);
  EXPECT_EQ(panel->Layer()->GetCelFrame(ControlPanel::kVolumeCel), 41 + 1);
  ExpectGolden("control-panel", xRect(120, 60, 520, 432));
}

TEST_F(Panel, PlusAtTheTopStaysButWritesTheSettingAgain) {
  Open();
  ASSERT_EQ(panel->GetStep(), 6);
  // The 9 is put into the INI behind the panel's back. Reading 6 afterwards proves that the plus
  // wrote the setting, although the step itself did not change.
  services.SetPlayerSettingInt("Volume", 9);
  Click(420, 270);
  Drain();
  EXPECT_EQ(panel->GetStep(), 6);
  EXPECT_EQ(Setting("Volume"), 6);
  EXPECT_DOUBLE_EQ(GetMasterSoundVolume(), 1.0);
}

TEST_F(Panel, TheSoundSwitchesMuteTheirChannelsAndAreStored) {
  Open();
  // One key mutes both effects channels. The stored setting is the reverse of the mute flag: muted
  // is 1, the setting is then 0.
  Keys("s");
  EXPECT_EQ(GetSoundMuted(kEffectsChannel), 1);
  EXPECT_EQ(GetSoundMuted(kSecondEffectsChannel), 1);
  EXPECT_EQ(Setting("SoundEffects"), 0);
  EXPECT_EQ(panel->CheckBox(ControlPanel::kEffects)->IsChecked(), 0);
  Click(376, 196);  // its check box turns it on again
  Drain();
  EXPECT_EQ(GetSoundMuted(kEffectsChannel), 0);
  EXPECT_EQ(Setting("SoundEffects"), 1);
  // The mixed case is deliberate: a small h and a capital M must both work.
  Keys("hM");
  EXPECT_EQ(GetHostVoiceMuted(), 1);
  EXPECT_EQ(GetMusicMuted(), 1);
  EXPECT_EQ(Setting("HostVoice"), 0);
  EXPECT_EQ(Setting("BackgroundMusic"), 0);
  // Closed and opened again, the boxes show the stored settings.
  Keys("r");
  ASSERT_TRUE(UntilEvent(ET_Stopped));
  Open();
  EXPECT_EQ(panel->CheckBox(ControlPanel::kHostVoice)->IsChecked(), 0);
  EXPECT_EQ(panel->CheckBox(ControlPanel::kEffects)->IsChecked(), 1);
}

TEST_F(Panel, KeysWaitUntilThePanelIsUp) {
  SetMasterSoundVolume(0.5);
  // Check boxes with an appear animation take a few steps to come up.
  GetButtonStyle("CPanelCheckbox")->SetStateFrames(29, 31, 0, 0, 3, 0);
  parent->SendEventCode(panel.get(), ET_Start);
  // Typed without Keys(), whose Drain would let the panel go further before the check. The single
  // step that follows handles the key while the panel is still coming up.
  Type("+");
  Step(1);
  EXPECT_EQ(panel->IsShown(), 0);
  ASSERT_TRUE(UntilEvent(ET_Started));
  Drain();
  // Volume 0.5 opens at step 3, so a key kept for later would show here as step 4. It is dropped,
  // not queued.
  EXPECT_EQ(panel->GetStep(), 3) << "the key came while the panel was coming up";
}

TEST_F(Panel, NewRoomTwiceAsksOnceAndThePanelIsNotLeftBusy) {
  Open();
  // The first key already closes the panel, so the second must find nothing to act on.
  Keys("nN");
  EXPECT_EQ(parent->Count(ET_NewRoom), 1);
  EXPECT_EQ(parent->Count(ET_Stopped), 1) << "the panel closes with the request";
  EXPECT_EQ(panel->IsShown(), 0);
  // The game client dropped the request (not in a room): the panel works again.
  parent->Clear();
  Open();
  EXPECT_EQ(panel->IsBusy(), 0);
  Keys("n");
  EXPECT_EQ(parent->Count(ET_NewRoom), 1);
}

TEST_F(Panel, ExitAsksTheGameClientToCloseOnce) {
  Open();
  Click(400, 370);
  Drain();
  EXPECT_EQ(host.closes, 1);
  EXPECT_EQ(panel->IsShown(), 0);
  Open();
  Keys("q");
  // Open() clears the parent's events but not the host's counter, so the second request makes 2.
  EXPECT_EQ(host.closes, 2);
}

TEST_F(Panel, EscOpensThePanelWhenItIsDownAndResumesWhenItIsUp) {
  FakeApplication app;
  xGameThread().application = &app;
  Key(plat::VK_ESCAPE);
  Drain();
  EXPECT_EQ(app.escapes, 1) << "the game's escape request";
  EXPECT_FALSE(IsControlPanelShown());
  Open();
  EXPECT_TRUE(IsControlPanelShown());
  Key(plat::VK_ESCAPE);
  Drain();
  // Still 1: with the panel up, Esc goes to the panel and not to the application.
  EXPECT_EQ(app.escapes, 1);
  ASSERT_TRUE(UntilEvent(ET_Stopped)) << "Esc reached the panel as a key: Resume";
  Step(2);
  EXPECT_FALSE(IsControlPanelShown());
}

TEST_F(Panel, AProblemPlayerDialogThatCannotBeMadeLeavesNothingOpen) {
  // The factory hands back an empty view, as when the window can't be made. TearDown puts the
  // default factory back.
  SetProblemPlayerViewFactory([](plat::HWND, int32_t) { return std::unique_ptr<ProblemPlayerView>(); });
  Open();
  Keys("p");
  EXPECT_EQ(panel->IsDialogOpen(), 0);
  EXPECT_EQ(panel->ProblemPlayerButton()->IsChecked(), 0);
  // The minus moves step 6 to 5 only if the panel doesn't believe a dialog is open.
  Keys("-");
  EXPECT_EQ(panel->GetStep(), 5) << "keys are not held back for a dialog that is not there";
}

TEST_F(Panel, TheProblemPlayerDialogHoldsTheKeysUntilItsEscCancelsIt) {
  Open();
  Keys("p");
  ASSERT_EQ(panel->IsDialogOpen(), 1);
  plat::DialogInfo dialog;
  // No players were added in this test, which is why the dialog is PROBLEM_NOBODY. With another
  // player in the database it is PROBLEM_FORM, as the test of the dialogs going with the panel
  // shows.
  ASSERT_TRUE(plat::waitForDialog(PROBLEM_NOBODY, 2000, &dialog)) << "nobody else in the room";
  Keys("-");
  EXPECT_EQ(panel->GetStep(), 6);
  Key(plat::VK_ESCAPE);  // through the game's pump and the dialog's keys
  Drain();
  EXPECT_TRUE(plat::waitForDialogClosed(dialog.hwnd, 2000));
  EXPECT_EQ(panel->IsDialogOpen(), 0);
  EXPECT_FALSE(ProblemPlayerDialog::IsOpen());
  EXPECT_EQ(panel->ProblemPlayerButton()->IsChecked(), 0);
  EXPECT_EQ(parent->Count(ET_DialogClosed), 0) << "cancelled";
  EXPECT_TRUE(panel->IsShown()) << "the Esc was the dialog's, not the panel's";
  Keys("-");
  EXPECT_EQ(panel->GetStep(), 5);
}

TEST_F(Panel, TheAboutDialogOpensOnceAndClosesWithThePanel) {
  plat::resetDialogAutomation();
  Open();
  // The backslash keeps the characters from forming the trigraph for a backslash, which some
  // language modes replace. What is typed is two question marks and a slash.
  Keys("?\?/");
  size_t made = 0;
  // Counts the dialogs made since the reset above, not those open now, so one opened and closed
  // again would be noticed too.
  for (const plat::DialogInfo& info : plat::recordedDialogs()) made += plat::dialogHasTemplate(info, 102) ? 1 : 0;
  EXPECT_EQ(made, 1u);
  ASSERT_TRUE(AboutDialog::IsOpen());
  // The handle is taken while the dialog is open, because the wait below needs it after the close.
  const plat::HWND about = AboutDialog::Window();
  Keys("r");
  ASSERT_TRUE(UntilEvent(ET_Stopped));
  EXPECT_FALSE(AboutDialog::IsOpen());
  EXPECT_TRUE(plat::waitForDialogClosed(about, 2000));
}

TEST_F(Panel, KeysTypedIntoTheAboutDialogAreItsOwn) {
  Open();
  Keys("?");
  ASSERT_TRUE(AboutDialog::IsOpen());
  const plat::HWND about = AboutDialog::Window();
  EXPECT_FALSE(AboutDialog::HasKeyboard()) << "opened, it leaves the keys with the panel";
  plat::injectMouseButton(about, 4, 4, true, true);  // the player clicks into it
  plat::injectMouseButton(about, 4, 4, true, false);
  Drain();
  ASSERT_TRUE(AboutDialog::HasKeyboard());
  const int32_t step = panel->GetStep();
  // Each of these keys would do something in the panel: leave the game, lower the volume, ask for
  // a new room. The three checks below cover them in that order.
  Keys("x-n");
  EXPECT_EQ(host.closes, 0) << "an x typed into the dialog does not leave the game";
  EXPECT_EQ(panel->GetStep(), step);
  EXPECT_EQ(parent->Count(ET_NewRoom), 0);
  Keys("/");
  EXPECT_TRUE(plat::waitForDialogClosed(about, 2000));
  EXPECT_FALSE(AboutDialog::IsOpen());
  Keys("-");
  EXPECT_EQ(panel->GetStep(), step - 1) << "the keys are the panel's again";
}

TEST_F(Panel, ItsDialogsGoWithIt) {
  // Bob is the other player the form needs. Tester is the nickname set in SetUp, the player's own
  // entry.
  PlayerDBService::AddPlayer("bob1", 0, "Bob");
  PlayerDBService::AddPlayer("own", 0, "Tester");
  Open();
  // The order works because a freshly opened About dialog leaves the keyboard with the panel, so
  // the p still gets there.
  Keys("?p");
  plat::DialogInfo problem;
  ASSERT_TRUE(plat::waitForDialog(PROBLEM_FORM, 2000, &problem));
  const plat::HWND about = AboutDialog::Window();
  ASSERT_NE(about, nullptr);
  // Destroyed without being closed first, so the destructor has to take both dialogs along. The
  // reset in TearDown then finds nothing to do.
  panel.reset();  // the game rebuilds its objects after a lost server
  EXPECT_TRUE(plat::waitForDialogClosed(problem.hwnd, 2000));
  EXPECT_TRUE(plat::waitForDialogClosed(about, 2000));
  EXPECT_FALSE(ProblemPlayerDialog::IsOpen());
  EXPECT_FALSE(AboutDialog::IsOpen());
}

TEST_F(Panel, WhileUpThePanelTakesEveryClick) {
  ButtonStyle* style = GetButtonStyle("Below");
  style->SetPictureId(1000);
  style->SetStateFrames(33, 35, 0, 0, 0, 0);
  ButtonControl below(parent.get());
  below.Setup(17, 540, "", "Below", ButtonControl::kPush, 100);
  parent->SendEventCode(&below, ET_Start);
  Open();
  panel->NewRoomButton()->SetKind(ButtonControl::kInert);
  Click(10, 10);
  Drain();
  EXPECT_EQ(parent->Count(ET_ButtonClicked), 0);
  Keys("r");
  ASSERT_TRUE(UntilEvent(ET_Stopped));
  Step(2);
  Click(150, 330);  // the spot of the panel's New Room button, now the button below it
  Drain();
  // The button below answers once the panel is gone, which shows it was started and able to take
  // clicks.
  EXPECT_EQ(parent->Count(ET_ButtonClicked), 1);
}

}  // namespace
