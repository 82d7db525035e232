// The profile: field lists, the profile dialog's checks as a table, the
// record's bounds, the age and the value queries, and the profile check of
// the game sign-in against a scripted profile service.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "LoginTestHome.h"
#include "ScriptedDialogs.h"
#include "TestShell.h"
#include "login/ProfileCheck.h"
#include "login/ProfileFields.h"
#include "login/ProfileQueries.h"
#include "login/ZEVprofileDlg.h"

namespace shell_login_test {
namespace {

using namespace shell;

// Control ids in the dialog's template. They are a different numbering from the kField indexes,
// which FieldBit turns into mask bits.
constexpr int kFullName = 1008, kEmail = 1009, kAddress = 1010, kCity = 1012, kAddress2 = 1013;
constexpr int kPostal = 1014, kPhone = 1015, kDay = 1018, kYear = 1019, kGender = 1070, kState = 1072, kMonth = 1073;
// Every field group the dialog has: bits 0-3, 6, 8-11 and 15.
constexpr int32_t kAllRequired = 0x8F4F;

TEST(ProfileFieldList, WordsGiveTheirMasks) {
  // Words add up their bits: CITY is 0x0100, ADDRESS1 0x0040 and STATE with POSTALCODE 0x0600,
  // which makes ADDRESS 0x0740, and EMAIL adds 0x8000 for 0x8740. Case, order, quotes and the kind
  // of separator do not matter, and an unknown word adds nothing.
  const std::pair<const char*, int32_t> cases[] = {
      {"ADDRESS,EMAIL", 0x8740}, {"address  email", 0x8740}, {"Email,Address", 0x8740}, {"NAME", 0x000C},
      {"\"EMAIL\" PHONE", 0x8800}, {"bogus, CITY", 0x0100}, {"", 0},  {"GENDER BIRTHDATE STATE POSTALCODE", 0x0603},
      {"FIRSTNAME,LASTNAME,ADDRESS1", 0x004C},
  };
  for (const auto& [text, mask] : cases) EXPECT_EQ(ProfileFields::ParseFieldList(text), mask) << text;
}

TEST(ProfileRecord, TextsStayInsideTheirSlots) {
  AuthProfileRecord record;
  EXPECT_EQ(record.Mask(), -1);
  // A server slot filled to the brim, without a terminator.
  for (size_t i = 0; i < 512; i += 2) record.data()[8 + 512 * 5 + i] = 'x';
  // Slot 5 runs from byte 2568 to 3079, as 8 + 512 * 5 = 2568, and slot 6 follows at once. A read
  // of slot 5 that did not stop at its end would run on into this text.
  record.SetField(6, "next slot");
  // A slot has room for 256 units, yet 255 come back, since the last one is kept for the
  // terminator.
  EXPECT_EQ(record.Field(5), std::string(255, 'x'));
  EXPECT_EQ(record.Field(6), "next slot");
  record.SetField(7, std::string(400, 'y'));
  // Writing is bounded the same way: 400 characters are cut to 255, so the terminator still fits.
  EXPECT_EQ(record.Field(7).size(), 255u);
  EXPECT_EQ(record.Field(6), "next slot");

  ProfileFields fields;
  fields.FromRecord(record);
  EXPECT_EQ(fields.GetField(5).size(), 255u);
  EXPECT_EQ(fields.GetField(18), "");  // outside 0..17
  // Empties the three fields that came from the record, so that the mask written below shows empty
  // fields being left out.
  fields.SetField(6, "");
  fields.SetField(7, "");
  fields.SetField(5, "");
  fields.SetField(kFieldEmail, "mia@example.org");
  fields.SetField(kFieldGender, "F");
  AuthProfileRecord out;
  fields.ToRecord(out);
  EXPECT_EQ(out.Mask(), FieldBit(kFieldEmail) | FieldBit(kFieldGender));
  EXPECT_EQ(out.Field(kFieldEmail), "mia@example.org");
  EXPECT_EQ(fields.GetValueByName("EMAIL"), "");
}

class ProfileDialog : public LoginTestHome {
 protected:
  // A dialog with every control filled validly, as a member would.
  static void FillValid(FakeDialogView& view) {
    // The name is split at its blanks when OK is pressed, and the birth date is put together from
    // three controls: month index 0, day 5 and year 1970 are stored as 01-05-1970.
    view.Type(kFullName, "Mia Lane");
    view.Type(kEmail, "mia@example.org");
    view.Type(kPhone, "555-0100");
    view.SetListSelection(kMonth, 0);
    view.Type(kDay, "5");
    view.Type(kYear, "1970");
    view.Type(kAddress, "12 Oak Street");
    view.Type(kCity, "Springfield");
    view.SetListSelection(kState, 13);  // IL
    view.Type(kPostal, "62701");
    view.SetListSelection(kGender, 1);  // FEMALE
  }
  MessageBoxAnswerer answerer_;
};

TEST_F(ProfileDialog, OkChecksTheControlsInOrder) {
  using Change = std::function<void(FakeDialogView&)>;
  // Each case starts from the valid dialog and changes at most one control, so a refusal comes
  // from that control alone. The stored map is compared for accepted cases and need not name every
  // field.
  struct Case {
    const char* name;
    int32_t required;
    Change change;
    const char* message;  // nullptr: accepted
    int focus;
    std::map<int, std::string> stored;
  };
  // Captures by copy, because the step runs in the loop below, after id and text are gone.
  auto type = [](int id, std::string text) { return [id, text](FakeDialogView& v) { v.Type(id, text); }; };
  auto unselect = [](int id) { return [id](FakeDialogView& v) { v.SetListSelection(id, -1); }; };
  // A bad value in a required field is refused with its message and the focus on its control; in
  // an optional one it is dropped and stored as empty, as with the address without a dot or the
  // year 1849. Four-word names and two-digit years are the exceptions: they are refused even when
  // nothing is required.
  const Case cases[] = {
      {"valid", kAllRequired, {}, nullptr, 0,
       {{kFieldFirstName, "Mia"}, {kFieldLastName, "Lane"}, {kFieldEmail, "mia@example.org"},
        {kFieldPhone, "555-0100"}, {kFieldBirthDate, "01-05-1970"}, {kFieldAddress1, "12 Oak Street"},
        {kFieldCity, "Springfield"}, {kFieldState, "IL"}, {kFieldPostalCode, "62701"}, {kFieldGender, "F"}}},
      {"three words", kAllRequired, type(kFullName, "Mia Rose Lane"), nullptr, 0,
       {{kFieldFirstName, "Mia"}, {kFieldMiddleName, "Rose"}, {kFieldLastName, "Lane"}}},
      {"four words", 0, type(kFullName, "Mia Rose Ann Lane"),
       "Only a first, middle, and last name are accepted for real names.", kFullName, {}},
      {"no name", FieldBit(kFieldFirstName), type(kFullName, ""), "Please enter your real name.", kFullName, {}},
      {"one word", FieldBit(kFieldLastName), type(kFullName, "Mia"), "Please enter your last name.", kFullName, {}},
      {"one word, optional last name", FieldBit(kFieldFirstName), type(kFullName, "Mia"), nullptr, 0,
       {{kFieldFirstName, "Mia"}, {kFieldLastName, ""}}},
      {"dot before the @", kAllRequired, type(kEmail, "mia.lane@example"), nullptr, 0,
       {{kFieldEmail, "mia.lane@example"}}},
      {"no dot", FieldBit(kFieldEmail), type(kEmail, "mia@example"), "Please enter a valid EMail address.", kEmail,
       {}},
      {"no dot, optional", 0, type(kEmail, "mia@example"), nullptr, 0, {{kFieldEmail, ""}}},
      {"no phone", FieldBit(kFieldPhone), type(kPhone, ""), "Please enter a valid phone number.", kPhone, {}},
      {"two-digit year", 0, type(kYear, "70"), "Please enter a four digit year.", kYear, {}},
      {"no month", FieldBit(kFieldBirthDate), unselect(kMonth), "Please enter a month.", kMonth, {}},
      {"day 32", FieldBit(kFieldBirthDate), type(kDay, "32"), "Please enter a valid day.", kDay, {}},
      {"day not a number", FieldBit(kFieldBirthDate), type(kDay, "x"), "Please enter a valid day.", kDay, {}},
      {"year 1849", FieldBit(kFieldBirthDate), type(kYear, "1849"), "Please enter a valid year.", kYear, {}},
      {"year 1849, optional", 0, type(kYear, "1849"), nullptr, 0, {{kFieldBirthDate, ""}}},
      {"year 1850, the first", FieldBit(kFieldBirthDate), type(kYear, "1850"), nullptr, 0,
       {{kFieldBirthDate, "01-05-1850"}}},
      {"year 2050, the last", FieldBit(kFieldBirthDate), type(kYear, "2050"), nullptr, 0,
       {{kFieldBirthDate, "01-05-2050"}}},
      {"year 2051", FieldBit(kFieldBirthDate), type(kYear, "2051"), "Please enter a valid year.", kYear, {}},
      {"short address", FieldBit(kFieldAddress1), type(kAddress, "1 Ab"), "Please enter a valid street address.",
       kAddress, {}},
      {"second line", 0, type(kAddress2, "Apt 7"), nullptr, 0, {{kFieldAddress2, "Apt 7"}}},
      {"short second line", 0, type(kAddress2, "Ap7"), nullptr, 0, {{kFieldAddress2, ""}}},
      {"short city", FieldBit(kFieldCity), type(kCity, "NY"), "Please enter a city.", kCity, {}},
      {"no state", FieldBit(kFieldState), unselect(kState), "Please enter a state.", kState, {}},
      {"short postal code", FieldBit(kFieldPostalCode), type(kPostal, "6270"), "Please enter a valid postal code.",
       kPostal, {}},
      {"no gender", FieldBit(kFieldGender), unselect(kGender), "Please enter a gender.", kGender, {}},
  };
  for (const Case& c : cases) {
    plat::resetMessageBoxAutomation();
    ProfileFields fields;
    fields.SetRequiredMask(c.required);
    ZEVprofileDlg dialog;
    dialog.LoadFrom(fields);
    FakeDialogView view(ControlsOf(ZEVprofileDlg::kTemplate));
    // Runs before the controls are filled, because it writes the stored profile into them and
    // would overwrite what was typed.
    dialog.OnInitDialog(view);
    FillValid(view);
    if (c.change) c.change(view);
    view.Click(dialog, 1);
    // True only when the dialog ended, so a refused case skips the comparison of stored fields.
    if (ExpectOkOutcome(view, c.message, c.focus, c.name)) {
      for (const auto& [field, text] : c.stored) EXPECT_EQ(dialog.Fields()[field], text) << c.name << " " << field;
    }
  }
}

TEST_F(ProfileDialog, ShowsTheStoredProfileCutToItsControls) {
  ProfileFields fields;
  fields.SetRequired("NAME,EMAIL");
  fields.SetField(kFieldFirstName, "Mia");
  fields.SetField(kFieldMiddleName, "Rose");
  fields.SetField(kFieldLastName, "Lane");
  fields.SetField(kFieldBirthDate, "06-15-1980");
  fields.SetField(kFieldState, "IL");
  fields.SetField(kFieldGender, "F");
  fields.SetField(kFieldAddress1, std::string(300, 'a'));  // from a server, longer than the control takes
  ZEVprofileDlg dialog;
  dialog.LoadFrom(fields);
  FakeDialogView view(ControlsOf(ZEVprofileDlg::kTemplate));
  dialog.OnInitDialog(view);
  EXPECT_EQ(view.ItemText(kFullName), "Mia Rose Lane");
  EXPECT_EQ(view.ItemText(kAddress), std::string(65, 'a'));
  EXPECT_EQ(view.At(kCity).limit, 25u);
  EXPECT_EQ(view.ListItemText(kMonth, view.ListSelection(kMonth)), "JUN");
  EXPECT_EQ(view.ItemText(kDay), "15");
  EXPECT_EQ(view.ItemText(kYear), "1980");
  EXPECT_EQ(view.ListItemText(kState, view.ListSelection(kState)), "IL");
  EXPECT_EQ(view.At(kState).items.size(), 51u);
  EXPECT_EQ(view.ListItemText(kGender, view.ListSelection(kGender)), "FEMALE");
  EXPECT_TRUE(view.BroughtToFront());
  // Marks of the required groups stay; the others are cleared.
  for (int mark = 1083; mark <= 1091; ++mark)
    EXPECT_EQ(view.ItemText(mark), mark == 1083 || mark == 1084 ? "*" : "") << mark;
}

TEST_F(ProfileDialog, CancelAsksFirstOnlyWhenTold) {
  // Read by the answering thread at each Yes/No box, so changing it between the clicks turns the
  // answer from No to Yes.
  answerer_.yesNo = plat::IDNO;
  {
    ZEVprofileDlg dialog;
    FakeDialogView view(ControlsOf(ZEVprofileDlg::kTemplate));
    dialog.OnInitDialog(view);
    view.Click(dialog, 2);
    EXPECT_FALSE(view.Ended());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], LoadShellString(168));
    answerer_.yesNo = plat::IDYES;
    view.Click(dialog, 2);
    EXPECT_EQ(view.Result(), 2);
  }
  // Drops the two confirmations shown above, so that an empty list below proves that no question
  // was asked.
  plat::resetMessageBoxAutomation();
  ZEVprofileDlg dialog;
  dialog.SetConfirmCancel(false);
  FakeDialogView view(ControlsOf(ZEVprofileDlg::kTemplate));
  dialog.OnInitDialog(view);
  view.Click(dialog, 2);
  EXPECT_EQ(view.Result(), 2);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST(ProfileQueries, AgeChangesOnTheBirthday) {
  struct Case {
    const char* birth;
    CivilDate today;
    const char* age;
  };
  // Worked out by hand from years + months / 12 + days / 372, truncated.
  const Case cases[] = {
      {"06-15-1980", {2000, 6, 14}, "19"}, {"06-15-1980", {2000, 6, 15}, "20"}, {"06-15-1980", {2000, 7, 1}, "20"},
      {"06-15-1980", {2000, 5, 31}, "19"}, {"12-31-1999", {2000, 1, 1}, "0"},   {"01-01-2000", {2000, 1, 1}, "0"},
      {"6-15-1980", {2000, 6, 15}, ""},    {"", {2000, 6, 15}, ""},              {"06-15-19800", {2000, 6, 15}, ""},
  };
  // On 2000-06-14 the sum is 20 + 0 - 1 / 372, just below 20, hence 19; a day later it is exactly
  // 20. From 12-31-1999 to 01-01-2000 it is 1 - 11 / 12 - 30 / 372, a little above 0. A birth date
  // not written as two, two and four digits gives an empty age.
  for (const Case& c : cases) EXPECT_EQ(AgeFromBirthDate(c.birth, c.today), c.age) << c.birth;
}

TEST(ProfileQueries, NamesInAnyCase) {
  ProfileFields fields;
  fields.SetField(kFieldBirthDate, "06-15-1980");
  fields.SetField(kFieldGender, "F");
  // A fixed day keeps the age at 20 whatever the clock says.
  const CivilDate day{2000, 6, 15};
  for (const char* name : {"USERID", "userid", "UserId"}) EXPECT_EQ(AnswerProfileQuery(name, 4242, fields, day), "4242");
  for (const char* name : {"AGE", "age", "Age"}) EXPECT_EQ(AnswerProfileQuery(name, 4242, fields, day), "20");
  // The fields hold a gender and a birth date, yet asking for them by name gives an empty text.
  for (const char* name : {"GENDER", "birthdate", ""}) EXPECT_EQ(AnswerProfileQuery(name, 4242, fields, day), "");
  const CivilDate today = TodayUtc();
  EXPECT_GE(today.year, 2024);
  EXPECT_GE(today.month, 1);
  EXPECT_LE(today.day, 31);
}

// A profile service that answers from a script and records the calls.
class ScriptedProfiles : public ProfileService {
 public:
  // queryHeld is the mask QueryProfile reports as held, while held has the texts ReadProfile gives
  // out. The two are set apart, so a script can claim fields without having texts for them.
  int queryResult = 0, queryHeld = 0, readResult = 0, updateResult = 0, createResult = 0;
  std::map<int, std::string> held;
  std::vector<std::string> calls;
  std::vector<int32_t> readMasks;
  int32_t writtenMask = 0;

  int CreateProfile(uint8_t* record) override {
    calls.push_back("create");
    Written(record);
    return createResult;
  }
  int UpdateProfile(uint8_t* record, int* value) override {
    calls.push_back("update");
    Written(record);
    *value = 0;
    return updateResult;
  }
  int ReadProfile(uint8_t* record, int* mask) override {
    calls.push_back("read");
    AuthProfileRecord answer;
    // Copies just the mask out of the caller's record, at bytes 4 to 7, into a new one, so the
    // answer carries nothing else the caller had put in.
    std::memcpy(&answer.data()[4], record + 4, 4);
    readMasks.push_back(answer.Mask());
    for (const auto& [field, text] : held)
      if (answer.Mask() & FieldBit(field)) answer.SetField(field, text);
    std::memcpy(record, answer.data(), AuthProfileRecord::kSize);
    *mask = 0;
    return readResult;
  }
  int QueryProfile(int, int* result) override {
    calls.push_back("query");
    *result = queryHeld;
    return queryResult;
  }

 private:
  void Written(uint8_t* record) {
    AuthProfileRecord copy;
    std::memcpy(copy.data(), record, AuthProfileRecord::kSize);
    writtenMask = copy.Mask();
  }
};

class ProfileCheckFlow : public LoginTestHome {
 protected:
  ProfileCheckOutcome Check(int32_t required, int32_t readMask) {
    // fields_ lives through the whole test, so a second Check starts with what the first one left.
    fields_.SetRequiredMask(required);
    return CheckMemberProfile(profiles_, fields_, dialogs_, shell_, readMask);
  }
  // Types the name and the e-mail, which is just what the mask 0x800C asks for: 0x000C for the
  // name and 0x8000 for the address.
  DialogStep FillAndOk() {
    return [](FakeDialogView& view, DialogLogic& dialog) {
      view.Type(kFullName, "Mia Lane");
      view.Type(kEmail, "mia@example.org");
      view.Click(dialog, 1);
    };
  }
  ScriptedProfiles profiles_;
  ProfileFields fields_;
  ScriptedDialogHost dialogs_;
  TestShell shell_;
  MessageBoxAnswerer answerer_;
};

TEST_F(ProfileCheckFlow, AProfileWithEveryRequiredFieldAsksNothing) {
  // 0x800D covers the required 0x800C, so nothing is missing and no dialog opens; the extra bit
  // makes no difference.
  profiles_.queryHeld = 0x800C | 0x0001;
  profiles_.held = {{kFieldEmail, "mia@example.org"}, {kFieldBirthDate, "06-15-1980"}};
  EXPECT_EQ(Check(0x800C, FieldBit(kFieldBirthDate)), ProfileCheckOutcome::kContinue);
  EXPECT_TRUE(dialogs_.Runs().empty());
  EXPECT_EQ(profiles_.calls, (std::vector<std::string>{"query", "read"}));
  EXPECT_EQ(profiles_.readMasks, (std::vector<int32_t>{FieldBit(kFieldBirthDate)}));
  EXPECT_EQ(fields_.GetField(kFieldBirthDate), "06-15-1980");
  EXPECT_EQ(fields_.GetField(kFieldEmail), "");  // only what was read
  EXPECT_EQ(shell_.Status(), (std::vector<std::string>{LoadShellString(120) + "| "}));

  // No read fields, no read; no status while the downloads run.
  profiles_.calls.clear();
  shell_.downloadsDone = false;
  EXPECT_EQ(Check(0x800C, 0), ProfileCheckOutcome::kContinue);
  EXPECT_EQ(profiles_.calls, (std::vector<std::string>{"query"}));
  EXPECT_EQ(shell_.Status().size(), 1u);
}

TEST_F(ProfileCheckFlow, AMissingProfileIsAskedForAndCreated) {
  // kNoProfile from the query is not a failure here: it skips the read, as there is nothing to
  // fetch, and the write becomes a create instead of an update.
  profiles_.queryResult = kNoProfile;
  dialogs_.Then(FillAndOk());
  EXPECT_EQ(Check(0x800C, 0), ProfileCheckOutcome::kContinue);
  ASSERT_EQ(dialogs_.Runs().size(), 1u);
  EXPECT_TRUE(dialogs_.Runs()[0].modal);
  EXPECT_EQ(profiles_.calls, (std::vector<std::string>{"query", "create"}));
  EXPECT_EQ(profiles_.writtenMask, 0x800C);
  EXPECT_EQ(fields_.GetField(kFieldLastName), "Lane");

  // A profile short of a required field is read, shown and updated.
  profiles_ = ScriptedProfiles();
  // Held 0x8000 against required 0x800C leaves 0x000C missing, so the dialog opens although a
  // profile exists.
  profiles_.queryHeld = FieldBit(kFieldEmail);
  profiles_.held = {{kFieldEmail, "old@example.org"}};
  dialogs_.Then([](FakeDialogView& view, DialogLogic& dialog) {
    // The read came before the dialog: the stored address is already there, and only the name has
    // to be typed.
    EXPECT_EQ(view.ItemText(kEmail), "old@example.org");
    view.Type(kFullName, "Mia Lane");
    view.Click(dialog, 1);
  });
  EXPECT_EQ(Check(0x800C, 0), ProfileCheckOutcome::kContinue);
  EXPECT_EQ(profiles_.calls, (std::vector<std::string>{"query", "read", "update"}));
}

TEST_F(ProfileCheckFlow, FailuresQuitWithTheirMessage) {
  struct Case {
    const char* name;
    std::function<void(ScriptedProfiles&)> script;
    bool dialog;
    int readMask;
    int message;  // 0: quits silently
    bool quits;
  };
  // In the update case the query succeeds but holds nothing, so the dialog and then the update
  // follow. In the read case 0x800C is held, so no dialog opens and the failure comes from the
  // read that mask 2 asks for.
  const Case cases[] = {
      {"no server", [](ScriptedProfiles& p) { p.queryResult = -2; }, false, 0, 121, true},
      {"update fails", [](ScriptedProfiles& p) { p.updateResult = -21; }, true, 0, 122, true},
      {"create fails",
       [](ScriptedProfiles& p) {
         p.queryResult = kNoProfile;
         p.createResult = -15;
       },
       true, 0, 123, true},
      {"read fails",
       [](ScriptedProfiles& p) {
         p.queryHeld = 0x800C;
         p.readResult = -16;
       },
       false, 2, 124, true},
      {"dialog cancelled", [](ScriptedProfiles&) {}, true, 0, 0, true},
  };
  for (const Case& c : cases) {
    plat::resetMessageBoxAutomation();
    profiles_ = ScriptedProfiles();
    c.script(profiles_);
    // Every case here ends with the flag raised, so it is lowered before the next one.
    shell_.quitting = false;
    // Queues a step just for the cases that open a dialog; one left over would be taken by the
    // dialog of a later case.
    if (c.dialog && c.message != 0) dialogs_.Then(FillAndOk());
    if (c.dialog && c.message == 0) dialogs_.Then(Press(2));  // and Yes to the confirmation
    EXPECT_EQ(Check(0x800C, c.readMask), ProfileCheckOutcome::kQuit) << c.name;
    EXPECT_EQ(shell_.quitting.load(), c.quits) << c.name;
    const auto texts = BoxTexts();
    if (c.message) {
      ASSERT_EQ(texts.size(), 1u) << c.name;
      EXPECT_EQ(texts[0], LoadShellString(c.message) + LoadShellString(181)) << c.name;
    } else {
      ASSERT_EQ(texts.size(), 1u) << c.name;  // only the confirmation
      EXPECT_EQ(texts[0], LoadShellString(168)) << c.name;
    }
  }
}

TEST_F(ProfileCheckFlow, EditProfileWritesBackOrReportsTheFailure) {
  profiles_.readResult = -2;
  // A read that fails ends the edit before a dialog opens: the result comes back to the caller and
  // the box shows message 121.
  EXPECT_EQ(EditProfile(profiles_, fields_, dialogs_), -2);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], LoadShellString(121) + LoadShellString(181));

  profiles_ = ScriptedProfiles();
  dialogs_.Then(Press(2));  // no confirmation here
  EXPECT_EQ(EditProfile(profiles_, fields_, dialogs_), 0);
  // Still the one box from the failed read above, so Cancel asked nothing; the call answers 0 and
  // writes nothing.
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(profiles_.calls, (std::vector<std::string>{"read"}));

  profiles_ = ScriptedProfiles();
  // Here the missing profile is reported by the read itself, as no query goes first, and it leads
  // to the dialog and a create.
  profiles_.readResult = kNoProfile;
  dialogs_.Then(FillAndOk());
  EXPECT_EQ(EditProfile(profiles_, fields_, dialogs_), 0);
  EXPECT_EQ(profiles_.calls, (std::vector<std::string>{"read", "create"}));
}

}  // namespace
}  // namespace shell_login_test
