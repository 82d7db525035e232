/*
 * Carries a member's profile between a ProfileFields record and the dialog's controls. LoadFrom
 * has to run before the dialog opens, since OnInitDialog fills the controls and blanks the marks
 * from the copied texts and required mask. OK empties that copy and rebuilds it through
 * TakeControls, and the dialog ends only when no check has failed; StoreTo then writes the copy
 * back. The required mask decides both which marks stay and which missing entries stop OK, while
 * an unusable optional entry is dropped, except for the name and year cases that always fail.
 */
#include "login/ZEVprofileDlg.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/CommandLine.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "login/LoginControlIds.h"
#include "login/ViewItemCheck.h"

namespace shell {
namespace {

constexpr int kFullName = 1008, kEmail = 1009, kAddress = 1010, kCity = 1012, kAddress2 = 1013;
constexpr int kPostalCode = 1014, kPhone = 1015, kDay = 1018, kYear = 1019;
constexpr int kGender = 1070, kState = 1072, kMonth = 1073;

// Ties a mark's control to the fields it stands for. The mark is blanked only when none of its
// bits is required, so one required part of the name keeps 1083 showing.
struct Mark {
  int control;
  int32_t bits;
};
constexpr Mark kMarks[] = {
    {1083, FieldBit(kFieldFirstName) | FieldBit(kFieldLastName) | FieldBit(kFieldMiddleName)},
    {1084, FieldBit(kFieldEmail)},      {1085, FieldBit(kFieldPhone)},      {1086, FieldBit(kFieldBirthDate)},
    {1087, FieldBit(kFieldAddress1)},   {1088, FieldBit(kFieldCity)},       {1089, FieldBit(kFieldState)},
    {1090, FieldBit(kFieldPostalCode)}, {1091, FieldBit(kFieldGender)},
};

// One row drives both the limit on typing and the cut of the loaded text, so the two cannot
// differ.
struct LimitedEdit {
  int control;
  int field;
  size_t limit;
};
constexpr LimitedEdit kEdits[] = {
    {kEmail, kFieldEmail, 255},     {kPhone, kFieldPhone, 255}, {kAddress, kFieldAddress1, 65},
    {kAddress2, kFieldAddress2, 65}, {kCity, kFieldCity, 25},    {kPostalCode, kFieldPostalCode, 25},
};

// The 50 states of the USA and DC, in the alphabetical order of their names.
constexpr const char* kStates[] = {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID",
                                   "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO",
                                   "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA",
                                   "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};
// Index 0 is month 1, both when a stored date selects an entry and when the chosen name is turned
// back into a number.
constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

constexpr plat::UINT kStringMale = 169, kStringFemale = 170, kStringConfirmAbort = 168;

enum CheckString : plat::UINT {
  kAskRealName = 154,
  kAskLastName = 155,
  kTooManyNames = 156,
  kAskEmail = 157,
  kAskPhone = 158,
  kAskFourDigitYear = 159,
  kAskMonth = 160,
  kAskDay = 161,
  kAskYear = 162,
  kAskAddress = 163,
  kAskCity = 164,
  kAskState = 165,
  kAskPostalCode = 166,
  kAskGender = 167,
};

std::string Cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// A decimal number as the dialog reads one: leading digits, 0 when none,
// bounded so that no text can overflow it.
int Number(const std::string& text) {
  // The cap is applied after each digit, so the next step reaches at most 99999999 * 10 + 9 =
  // 999999999, which fits even a 32-bit long. "12a" gives 12.
  long value = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), 99999999L);
  return static_cast<int>(negative ? -value : value);
}

// An empty string means that nothing is selected, which TakeControls treats as a missing entry.
std::string SelectedText(const DialogView& view, int id) {
  const int selected = view.ListSelection(id);
  return selected >= 0 ? view.ListItemText(id, selected) : std::string();
}

// The array index serves as the list position, so the items must already have been added in array
// order. A text that matches none leaves the selection as it was.
void SelectText(DialogView& view, int id, const char* const* items, size_t count, const std::string& text) {
  for (size_t i = 0; i < count; ++i)
    if (text == items[i]) view.SetListSelection(id, static_cast<int>(i));
}

}  // namespace

ZEVprofileDlg::ZEVprofileDlg() : DialogLogic(kTemplate, login_ids::kLinkControl, login_ids::kHelpControl) {}

void ZEVprofileDlg::LoadFrom(const ProfileFields& fields) {
  fields_ = fields.GetAll();
  required_ = fields.GetRequiredMask();
}

// The mask goes back as it was loaded; nothing in the dialog changes it.
void ZEVprofileDlg::StoreTo(ProfileFields& fields) const {
  fields.SetAll(fields_);
  fields.SetRequiredMask(required_);
}

bool ZEVprofileDlg::OnInitDialog(DialogView& view) {
  for (const Mark& mark : kMarks)
    if ((required_ & mark.bits) == 0) view.SetItemText(mark.control, "");

  // An empty first or middle name is skipped together with its space: "Ann", no middle name and
  // "Lee" give "Ann Lee".
  std::string name;
  for (int field : {kFieldFirstName, kFieldMiddleName}) {
    const std::string& word = fields_[static_cast<size_t>(field)];
    if (!word.empty()) name += word + " ";
  }
  name += fields_[kFieldLastName];
  view.SetItemText(kFullName, Cut(name, kMaxItemText));

  for (const LimitedEdit& edit : kEdits) {
    view.LimitItemText(edit.control, edit.limit);
    view.SetItemText(edit.control, Cut(fields_[static_cast<size_t>(edit.field)], edit.limit));
  }

  for (const char* state : kStates) view.AddListItem(kState, state);
  SelectText(view, kState, kStates, std::size(kStates), fields_[kFieldState]);

  for (const char* month : kMonths) view.AddListItem(kMonth, month);
  const std::string& birth = fields_[kFieldBirthDate];
  // Only a ten-character date is taken apart, as month, day and year: "07-04-1985" selects
  // position 6 (JUL) and shows 4 and 1985. With any other length the three controls are left
  // alone.
  if (birth.size() == 10) {
    const int month = Number(birth.substr(0, 2));
    if (month >= 1 && month <= 12) view.SetListSelection(kMonth, month - 1);
    view.SetItemText(kDay, std::to_string(Number(birth.substr(3, 2))));
    view.SetItemText(kYear, std::to_string(Number(birth.substr(6))));
  }

  view.AddListItem(kGender, LoadShellString(kStringMale));
  view.AddListItem(kGender, LoadShellString(kStringFemale));
  if (fields_[kFieldGender] == "M") view.SetListSelection(kGender, 0);
  if (fields_[kFieldGender] == "F") view.SetListSelection(kGender, 1);

  view.BringToFront();
  return DialogLogic::OnInitDialog(view);
}

bool ZEVprofileDlg::OnCommand(DialogView& view, int id, int code) {
  // Any answer but Yes reports the command as handled and leaves the dialog open; Yes goes on to
  // the base class just as an unconfirmed Cancel does.
  if (id == 2 && confirmCancel_) {
    const int answer = ShellMessageBoxFor(view.Window(), plat::MB_YESNO, kMessageWarning, "%s",
                                          LoadShellString(kStringConfirmAbort).c_str());
    if (answer != plat::IDYES) return true;
    return DialogLogic::OnCommand(view, id, code);
  }
  if (id == 1) {
    if (TakeControls(view)) view.End(1);
    return true;
  }
  return DialogLogic::OnCommand(view, id, code);
}

bool ZEVprofileDlg::TakeControls(DialogView& view) {
  // Starting from empty texts drops what was loaded, so a field without a control comes out empty.
  // After a failed check the copy holds only the fields taken up to that point.
  fields_ = ProfileTexts{};
  // Returns false so that a check can tell the member and leave in one statement.
  auto fail = [&view](plat::UINT message, int control) {
    TellAndFocus(view, LoadShellString(message), control);
    return false;
  };

  // 1. The real name: one, two or three words.
  const std::vector<std::string> words = SplitCommandLineWords(view.ItemText(kFullName));
  if (words.size() > 3) return fail(kTooManyNames, kFullName);
  // A single word passes only when the last name is not required, and is then the first name. "Ann
  // Marie Lee" becomes first Ann, middle Marie, last Lee.
  if (words.empty() && Required(kFieldFirstName)) return fail(kAskRealName, kFullName);
  if (words.size() <= 1 && Required(kFieldLastName)) return fail(kAskLastName, kFullName);
  if (!words.empty()) fields_[kFieldFirstName] = words.front();
  if (words.size() >= 2) fields_[kFieldLastName] = words.back();
  if (words.size() == 3) fields_[kFieldMiddleName] = words[1];

  // 2. E-mail: an "@" and a "." anywhere.
  const std::string email = view.ItemText(kEmail);
  if (email.find('@') != std::string::npos && email.find('.') != std::string::npos) {
    fields_[kFieldEmail] = email;
  } else if (Required(kFieldEmail)) {
    return fail(kAskEmail, kEmail);
  }

  // 3. Phone.
  const std::string phone = view.ItemText(kPhone);
  if (!phone.empty()) {
    fields_[kFieldPhone] = phone;
  } else if (Required(kFieldPhone)) {
    return fail(kAskPhone, kPhone);
  }

  // 4 to 7. The birth date; a two-digit year is refused even when the date is optional.
  const std::string yearText = view.ItemText(kYear);
  // Tests the length of the text before it is read as a number: "85" is refused here, while "185"
  // goes on and fails the range test below.
  if (yearText.size() == 2) return fail(kAskFourDigitYear, kYear);
  const std::string monthName = SelectedText(view, kMonth);
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (monthName == kMonths[i]) month = i + 1;
  const bool birthRequired = Required(kFieldBirthDate);
  if (month == 0 && birthRequired) return fail(kAskMonth, kMonth);
  const int day = Number(view.ItemText(kDay));
  const bool dayValid = day >= 1 && day <= 31;
  if (!dayValid && birthRequired) return fail(kAskDay, kDay);
  const int year = Number(yearText);
  // A date is stored only when all three parts are good; an optional one with a bad part stays
  // empty without a message. When the date is required, month and day have passed by now, so only
  // the year can be at fault in the other branch.
  if (month != 0 && dayValid && year >= 1850 && year <= 2050) {
    char date[16];
    // Month 7, day 4 and year 1985 give "07-04-1985", the ten characters OnInitDialog looks for.
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", month, day, year);
    fields_[kFieldBirthDate] = date;
  } else if (birthRequired) {
    return fail(kAskYear, kYear);
  }

  // 8 to 13. Address, second line, city, state, postal code, gender.
  const std::string address = view.ItemText(kAddress);
  // At least five characters are needed, so "12 A" counts as missing.
  if (address.size() > 4) {
    fields_[kFieldAddress1] = address;
  } else if (Required(kFieldAddress1)) {
    return fail(kAskAddress, kAddress);
  }
  const std::string address2 = view.ItemText(kAddress2);
  // A second line that is too short is dropped; no message exists for it.
  if (address2.size() > 4) fields_[kFieldAddress2] = address2;
  const std::string city = view.ItemText(kCity);
  if (city.size() > 2) {
    fields_[kFieldCity] = city;
  } else if (Required(kFieldCity)) {
    return fail(kAskCity, kCity);
  }
  const std::string state = SelectedText(view, kState);
  // Each entry of kStates has two letters, so this amounts to asking whether one is selected.
  if (state.size() == 2) {
    fields_[kFieldState] = state;
  } else if (Required(kFieldState)) {
    return fail(kAskState, kState);
  }
  const std::string postal = view.ItemText(kPostalCode);
  if (postal.size() > 4) {
    fields_[kFieldPostalCode] = postal;
  } else if (Required(kFieldPostalCode)) {
    return fail(kAskPostalCode, kPostalCode);
  }
  const std::string gender = SelectedText(view, kGender);
  if (!gender.empty()) {
    // OnInitDialog compares this letter with "M" and "F", so strings 169 and 170 must begin with
    // those letters for the choice to be shown again.
    fields_[kFieldGender] = gender.substr(0, 1);
  } else if (Required(kFieldGender)) {
    return fail(kAskGender, kGender);
  }
  return true;
}

}  // namespace shell

