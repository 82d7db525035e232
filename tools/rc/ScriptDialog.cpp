// DIALOG and DIALOGEX statements: a dialog template with its controls.
//
//   DIALOGEX 2001 0, 0, 188, 90          (or: 2001 DIALOGEX 0, 0, 188, 90)
//   STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
//   EXSTYLE WS_EX_TOOLWINDOW
//   CAPTION "Startup Progress"
//   FONT 8, "MS Sans Serif"              (DIALOGEX: [, weight, italic, charset])
//   CLASS "private class"
//   BEGIN
//     LTEXT "Status", 1001, 7, 7, 174, 8
//     CONTROL "", 1000, "msctls_progress32", WS_BORDER, 7, 46, 174, 14
//   END
//
// DIALOG id "file" keeps a compiled template from a file, as it stands.

#include <map>

#include "DialogWriter.h"
#include "ScriptParser.h"
#include "StyleNames.h"
#include "plat/controls.h"
#include "plat/dialog.h"

namespace zevrc {
namespace {

// Keeps the control count well within the 16 bits the dialog writer gives it.
constexpr size_t kMaxControls = 1024;
// The longest text whose size still fits the writer's 16-bit length.
constexpr size_t kMaxText = 65535;

using plat::DWORD;

// What a control keyword makes: its class, the styles it has unless NOT
// removes them, and how its arguments read.
struct ControlKind {
  const char* className;
  DWORD style;
  // textFirst reads text, id, place; idFirst has no title; icon takes a resource as title and may
  // leave out its size; control names its class and style before the place.
  enum class Form { textFirst, idFirst, icon, control } form;
};

// Keys are in upper case because the tokenizer hands words over that way. The table is built on
// the first call and shared afterwards.
const std::map<std::string, ControlKind>& controlKinds() {
  using F = ControlKind::Form;
  static const std::map<std::string, ControlKind> kinds = {
      {"LTEXT", {plat::kStaticClass, plat::SS_LEFT | plat::WS_GROUP, F::textFirst}},
      {"CTEXT", {plat::kStaticClass, plat::SS_CENTER | plat::WS_GROUP, F::textFirst}},
      {"RTEXT", {plat::kStaticClass, plat::SS_RIGHT | plat::WS_GROUP, F::textFirst}},
      {"PUSHBUTTON", {plat::kButtonClass, plat::BS_PUSHBUTTON | plat::WS_TABSTOP, F::textFirst}},
      {"DEFPUSHBUTTON", {plat::kButtonClass, plat::BS_DEFPUSHBUTTON | plat::WS_TABSTOP, F::textFirst}},
      {"CHECKBOX", {plat::kButtonClass, plat::BS_CHECKBOX | plat::WS_TABSTOP, F::textFirst}},
      {"AUTOCHECKBOX", {plat::kButtonClass, plat::BS_AUTOCHECKBOX | plat::WS_TABSTOP, F::textFirst}},
      {"RADIOBUTTON", {plat::kButtonClass, plat::BS_RADIOBUTTON, F::textFirst}},
      {"AUTORADIOBUTTON", {plat::kButtonClass, plat::BS_AUTORADIOBUTTON, F::textFirst}},
      {"GROUPBOX", {plat::kButtonClass, plat::BS_GROUPBOX, F::textFirst}},
      {"EDITTEXT", {plat::kEditClass, plat::ES_LEFT | plat::WS_BORDER | plat::WS_TABSTOP, F::idFirst}},
      // CBS_SIMPLE only when no type is given (below): the type bits are a
      // number, so CBS_DROPDOWN added to it would make a drop-down list.
      {"COMBOBOX", {plat::kComboBoxClass, plat::WS_TABSTOP, F::idFirst}},
      {"LISTBOX", {plat::kListBoxClass, plat::LBS_NOTIFY | plat::WS_BORDER, F::idFirst}},
      {"ICON", {plat::kStaticClass, plat::SS_ICON, F::icon}},
      {"CONTROL", {"", 0, F::control}},
  };
  return kinds;
}

// Class names a CONTROL statement may give as a word.
std::string classOfWord(const std::string& word) {
  static const std::map<std::string, std::string> words = {
      {"BUTTON", plat::kButtonClass},   {"EDIT", plat::kEditClass},       {"STATIC", plat::kStaticClass},
      {"COMBOBOX", plat::kComboBoxClass}, {"LISTBOX", plat::kListBoxClass}, {"SYSLISTVIEW32", plat::kListViewClass},
      {"MSCTLS_PROGRESS32", plat::kProgressClass},
  };
  // An empty string means the word is unknown; the caller tests for that.
  auto it = words.find(word);
  return it == words.end() ? std::string() : it->second;
}

}  // namespace

// Line ends are not tokens, so a comma before the next token is the only sign that a statement
// goes on. After "LTEXT "Status", 1001, 7, 7, 174, 8" a control on the next line has no comma in
// front and counts as a new statement. Only peeks, so the token stays for whoever reads it.
bool ScriptParser::optionalFollows() {
  const Token token = peek();
  return token.afterComma && token.kind != TokenKind::End && !isClose(token);
}

// Reads a value that fits int16_t, which is why callers may narrow the result without another
// check.
bool ScriptParser::expectSigned(Token& token, int32_t& value, const char* what) {
  token = next();
  if (token.kind != TokenKind::Number) return fail(token.line, std::string("expected ") + what);
  // The token holds the magnitude and the sign apart, so 32768 passes only with a minus: -32768 is
  // accepted, 32768 is not.
  if (token.number > 32767 + (token.negative ? 1u : 0u)) return fail(token.line, std::string(what) + " out of range: " + token.text);
  value = token.negative ? -static_cast<int32_t>(token.number) : static_cast<int32_t>(token.number);
  return true;
}

// Reads terms joined by "|" and applies them from left to right on top of the defaults. NOT clears
// bits instead of setting them, so "NOT WS_TABSTOP" on a PUSHBUTTON removes the tab stop it has by
// default and keeps the rest. With defaults of 0 the script's terms are the whole value.
bool ScriptParser::expectStyle(uint32_t& value, uint32_t defaults) {
  value = defaults;
  for (;;) {
    Token token = next();
    bool negate = false;
    if (token.kind == TokenKind::Word && token.text == "NOT") {
      negate = true;
      token = next();
    }
    uint32_t term = 0;
    // The tokenizer lets numbers grow past 32 bits, so the range is checked before the cast.
    if (token.kind == TokenKind::Number && !token.negative && token.number <= 0xFFFFFFFFu) {
      term = static_cast<uint32_t>(token.number);
    } else if (token.kind == TokenKind::Word) {
      const auto known = styleValue(token.text);
      if (!known) return fail(token.line, "unknown style " + token.text);
      term = *known;
    } else {
      return fail(token.line, "expected a style");
    }
    if (negate)
      value &= ~term;
    else
      value |= term;
    // Only a "|" is consumed here. Whatever else follows, such as the next argument or statement,
    // stays for the caller, which still needs its comma mark.
    const Token bar = peek();
    if (bar.kind != TokenKind::Word || bar.text != "|") return true;
    next();
  }
}

// Takes a known id word or a number in the int32_t range. Minus one is written as -1; 4294967295
// is out of range.
bool ScriptParser::expectControlId(int32_t& id) {
  Token token = peek();
  if (token.kind == TokenKind::Word) {
    next();
    const auto known = controlIdValue(token.text);
    if (!known) return fail(token.line, "unknown control id " + token.text);
    id = *known;
    return true;
  }
  // Takes the token that was peeked above, so nothing is skipped.
  token = next();
  if (token.kind != TokenKind::Number) return fail(token.line, "expected a control id");
  if (token.number > (token.negative ? 0x80000000ull : 0x7FFFFFFFull)) return fail(token.line, "control id out of range: " + token.text);
  // Negating in 64 bits lets -2147483648 through without overflow.
  id = token.negative ? static_cast<int32_t>(-static_cast<int64_t>(token.number)) : static_cast<int32_t>(token.number);
  return true;
}

// Leaves the output text as it was when the string is missing or too long.
bool ScriptParser::expectText(std::string& text, const char* what) {
  Token token;
  if (!expectString(token, what)) return false;
  if (token.text.size() > kMaxText) return fail(token.line, std::string(what) + " too long");
  text = token.text;
  return true;
}

// Reads one control whose keyword has already been consumed. The arguments come as title, id,
// class and style for CONTROL, place, then the optional style and extended style; the form decides
// which of them apply. The control is added to the dialog only after all of it has been read.
bool ScriptParser::parseDialogControl(DialogTemplate& dialog, const Token& keyword) {
  const auto kind = controlKinds().find(keyword.text);
  if (kind == controlKinds().end()) return fail(keyword.line, "unknown dialog control " + keyword.text);
  if (dialog.controls.size() >= kMaxControls) return fail(keyword.line, "too many controls");
  using F = ControlKind::Form;
  const ControlKind& what = kind->second;
  DialogControl control;
  control.className = what.className;
  // Controls start out as visible children, and a script can still take a bit away with NOT.
  const uint32_t base = plat::WS_CHILD | plat::WS_VISIBLE;

  // The title: a text, or for icons (and CONTROL) a resource number or name.
  if (what.form == F::textFirst || what.form == F::control || what.form == F::icon) {
    const Token title = next();
    if (title.kind == TokenKind::String) {
      if (title.text.size() > kMaxText) return fail(title.line, "control text too long");
      control.title = title.text;
      // For an icon, quoted text names a resource; for the other forms it is the text to show.
      if (what.form == F::icon) control.titleKind = DialogControl::TitleKind::name;
    } else if (title.kind == TokenKind::Number && !title.negative && title.number <= 0xFFFF &&
               what.form != F::textFirst) {
      control.titleKind = DialogControl::TitleKind::number;
      // Only ICON and CONTROL get here, since a number is no title for the text forms.
      control.titleNumber = static_cast<uint16_t>(title.number);
    } else if (title.kind == TokenKind::Word && what.form == F::icon && title.text.size() <= 63) {
      control.titleKind = DialogControl::TitleKind::name;
      control.title = title.text;
    } else {
      return fail(title.line, "expected the control's text in quotes");
    }
  }
  if (!expectControlId(control.id)) return false;
  Token token;
  // Zeros matter for an ICON without a size, which keeps cx and cy at 0.
  int32_t place[4] = {0, 0, 0, 0};
  // Stays in force when the statement gives no style of its own.
  uint32_t style = base | what.style;
  if (what.form == F::control) {
    const Token cls = next();
    if (cls.kind == TokenKind::String && !cls.text.empty() && cls.text.size() <= 255) {
      control.className = cls.text;
    } else if (cls.kind == TokenKind::Word && !classOfWord(cls.text).empty()) {
      control.className = classOfWord(cls.text);
    } else {
      return fail(cls.line, "expected the control's class");
    }
    // CONTROL has its style before the place and must give one. Its table entry has no style bits,
    // so the base alone is the default.
    if (!expectStyle(style, base)) return false;
  }
  // An icon needs only x and y.
  const int placeCount = what.form == F::icon ? 2 : 4;
  for (int i = 0; i < placeCount; ++i)
    if (!expectSigned(token, place[i], "control position")) return false;
  // A further value after an icon's position is read as its width, and the height must then
  // follow. An icon's style can therefore only be given after both sizes.
  if (what.form == F::icon && optionalFollows()) {
    if (!expectSigned(token, place[2], "control size") || !expectSigned(token, place[3], "control size")) return false;
  }
  // The first extra argument is the style and the second the extended style, so an extended style
  // needs a style before it. CONTROL has read its style already.
  if (what.form != F::control && optionalFollows()) {
    if (!expectStyle(style, base | what.style)) return false;
  }
  if (optionalFollows()) {
    if (!expectStyle(control.exStyle, 0)) return false;
  }
  // Done after the script's style is merged in, so the simple type is used only when none of the
  // type bits are set. A script that asks for CBS_DROPDOWN keeps exactly that.
  if (keyword.text == "COMBOBOX" && (style & plat::CBS_DROPDOWNLIST) == 0) style |= plat::CBS_SIMPLE;
  control.style = style;
  control.x = static_cast<int16_t>(place[0]);
  control.y = static_cast<int16_t>(place[1]);
  control.cx = static_cast<int16_t>(place[2]);
  control.cy = static_cast<int16_t>(place[3]);
  dialog.controls.push_back(std::move(control));
  return true;
}

// Reads the rest of a DIALOG or DIALOGEX statement. With idKnown the caller has read the id or
// name in front of the keyword; otherwise it is read here. The data ends up either as a file's
// bytes or as what writeDialogTemplate makes of the parsed statement, and both go through
// addResource, which refuses duplicates.
bool ScriptParser::parseDialog(ResourceScript& out, bool extended, int line, bool idKnown, uint32_t id,
                               const std::string& name) {
  Resource resource{"DIALOG", id, {}, name};
  if (!idKnown && !expectIdOrName(resource.id, resource.name, "dialog id or name")) return false;
  // A compiled template from a file.
  if (peek().kind == TokenKind::String) {
    if (extended) return fail(line, "DIALOGEX needs its place and controls");
    const Token source = next();
    // Also puts the file on the list of inputs.
    if (!readFile(source.text, resource.data, out, source.line)) return false;
    return addResource(out, std::move(resource), line);
  }
  DialogTemplate dialog;
  dialog.extended = extended;
  // The style of a dialog without a STYLE statement.
  dialog.style = plat::WS_POPUP | plat::WS_BORDER | plat::WS_SYSMENU;
  bool styleGiven = false;
  int32_t place[4];
  Token token;
  for (int32_t& value : place)
    if (!expectSigned(token, value, "dialog position")) return false;
  // The help id is read to get past it and then dropped, as the template has no field for it.
  if (extended && optionalFollows()) {  // the help id
    int32_t ignored = 0;
    if (!expectSigned(token, ignored, "help id")) return false;
  }
  dialog.x = static_cast<int16_t>(place[0]);
  dialog.y = static_cast<int16_t>(place[1]);
  dialog.cx = static_cast<int16_t>(place[2]);
  dialog.cy = static_cast<int16_t>(place[3]);
  // The statements before BEGIN may come in any order, and a repeated one overwrites the earlier
  // value. An opening brace arrives as BEGIN too.
  for (;;) {
    token = next();
    if (token.kind != TokenKind::Word) return fail(token.line, "expected BEGIN and the dialog's controls");
    if (token.text == "BEGIN") break;
    if (token.text == "STYLE") {
      // Starting from 0 drops the default style, so a script with STYLE has to name each bit it
      // wants.
      if (!expectStyle(dialog.style, 0)) return false;
      styleGiven = true;
    } else if (token.text == "EXSTYLE") {
      if (!expectStyle(dialog.exStyle, 0)) return false;
    } else if (token.text == "CAPTION") {
      if (!expectText(dialog.caption, "caption")) return false;
      // A caption needs its style bit to go with it, but a STYLE already given is left as the
      // script wrote it.
      if (!styleGiven) dialog.style |= plat::WS_CAPTION;
    } else if (token.text == "FONT") {
      Token size;
      if (!expectNumber(size, 72, "font size")) return false;
      dialog.pointSize = static_cast<uint16_t>(size.number);
      if (!expectText(dialog.face, "font face")) return false;
      if (dialog.face.empty() || dialog.face.size() > 31) return fail(token.line, "bad font face");
      // Weight, italic and character set are positional: each is read only if a comma leads on
      // from the one before. "FONT 8, "MS Sans Serif", 700" sets the weight and leaves italic at 0
      // and the character set at 1.
      if (extended && optionalFollows()) {
        Token weight, italic, charSet;
        if (!expectNumber(weight, 1000, "font weight")) return false;
        dialog.weight = static_cast<uint16_t>(weight.number);
        if (optionalFollows()) {
          if (!expectNumber(italic, 1, "italic flag")) return false;
          dialog.italic = static_cast<uint8_t>(italic.number);
        }
        if (optionalFollows()) {
          if (!expectNumber(charSet, 255, "character set")) return false;
          dialog.charSet = static_cast<uint8_t>(charSet.number);
        }
      }
      dialog.style |= plat::DS_SETFONT;
    } else if (token.text == "CLASS") {
      if (!expectText(dialog.className, "class name")) return false;
    } else {
      return fail(token.line, "unknown dialog statement " + token.text);
    }
  }
  // Runs until END or a closing brace. A dialog without controls is accepted.
  for (;;) {
    token = next();
    if (isClose(token)) break;
    // The end of the text lands here, and so does a token the tokenizer rejected; in that case its
    // own message is kept.
    if (token.kind != TokenKind::Word) return fail(token.line, error_.empty() ? "dialog without END" : error_);
    if (!parseDialogControl(dialog, token)) return false;
  }
  resource.data = writeDialogTemplate(dialog);
  return addResource(out, std::move(resource), line);
}

}  // namespace zevrc
