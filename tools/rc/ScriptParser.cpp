/*
 * Turns the text of a resource script into a ResourceScript. parse reads the word or number that
 * starts a statement and hands over to the method for it, which pulls its own tokens and adds
 * resources to the output. They share one reading position and one token of look-ahead, so a
 * method must leave the first token after its statement unread. An error is recorded once and
 * passed up as false; the output may then be partly filled.
 */
#include "ScriptParser.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

namespace zevrc {
namespace {

constexpr uint64_t kMaxId = 65535;
// Two parts are packed into one 32-bit number in the blob, so each has 16 bits.
constexpr uint64_t kMaxVersionPart = 65535;
constexpr size_t kMaxTypeName = 63;
// The version record stores a text's length in 16 bits.
constexpr size_t kMaxValueLength = 65535;
// 32 MiB, or 33554432 bytes.
constexpr uint64_t kMaxFileSize = 32u << 20;

std::string upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 0x7F can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Gives -1 for anything that is not a hex digit. Number reading and \x escapes both rely on that.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Types that a bare "<TYPE> id ..." line may name without RESOURCE in front.
const std::set<std::string>& knownDataTypes() {
  // Other types need the word RESOURCE in front, so that a mistyped statement is reported as
  // unknown instead of becoming a new type.
  static const std::set<std::string> types = {"RCDATA", "ICON", "CURSOR", "BITMAP"};
  return types;
}

}  // namespace

ScriptParser::ScriptParser(std::string text, std::string scriptName, std::string folder)
    : text_(std::move(text)), scriptName_(std::move(scriptName)), folder_(std::move(folder)) {}

// Keeps the first message and ignores later ones, since callers often fail again as the error
// travels up. Returning false lets them write "return fail(...)".
bool ScriptParser::fail(int line, const std::string& what) {
  if (error_.empty()) error_ = scriptName_ + ":" + std::to_string(line) + ": " + what;
  return false;
}

// Repeated calls give the same token until next takes it. line_ has then already moved on to the
// peeked token, so messages should use the line in the token.
ScriptParser::Token ScriptParser::peek() {
  if (!hasPeeked_) {
    peeked_ = next();
    hasPeeked_ = true;
  }
  return peeked_;
}

// Reads one token. After a bad one it records the error and returns an empty token, which callers
// see as the end of the text; parse tells the two apart by looking at error_.
ScriptParser::Token ScriptParser::next() {
  if (hasPeeked_) {
    hasPeeked_ = false;
    return peeked_;
  }
  Token token;
  for (;;) {
    while (at_ < text_.size() && (std::isspace(static_cast<unsigned char>(text_[at_])) || text_[at_] == ',' || text_[at_] == '.')) {
      if (text_[at_] == '\n') ++line_;
      if (text_[at_] == ',') token.afterComma = true;
      ++at_;
    }
    // A comment runs up to the line end but leaves the newline, which the blank loop above then
    // counts. A comma seen before the comment is still remembered.
    if (at_ < text_.size() && (text_[at_] == '#' || text_.compare(at_, 2, "//") == 0)) {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      continue;
    }
    break;
  }
  token.line = line_;
  if (at_ >= text_.size()) return token;
  const char c = text_[at_];
  // Passed on as a word so that style lists can test for it.
  if (c == '|') {
    ++at_;
    token.kind = TokenKind::Word;
    token.text = "|";
    return token;
  }
  // A minus counts only directly before a digit. The digits are read by calling next again: "-5"
  // gives number 5, negative set and text "-5". number stays a magnitude, so a caller that wants
  // the signed value has to combine the two.
  if (c == '-' && at_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_ + 1]))) {
    ++at_;
    const bool afterComma = token.afterComma;
    hasPeeked_ = false;
    Token number = next();
    if (number.kind != TokenKind::Number) return number;
    number.negative = true;
    // The inner call starts after the minus and did not see the comma in front of it.
    number.afterComma = afterComma;
    number.text = "-" + number.text;
    return number;
  }
  // Braces become BEGIN and END, so the parsing methods need to know only the words.
  if (c == '{' || c == '}') {
    ++at_;
    token.kind = TokenKind::Word;
    token.text = c == '{' ? "BEGIN" : "END";
    return token;
  }
  // Decimal, or hex after 0x. A leading zero does not mean octal: 010 is ten.
  if (std::isdigit(static_cast<unsigned char>(c))) {
    const size_t start = at_;
    int base = 10;
    if (c == '0' && at_ + 1 < text_.size() && (text_[at_ + 1] == 'x' || text_[at_ + 1] == 'X')) {
      base = 16;
      at_ += 2;
    }
    uint64_t value = 0;
    size_t digits = 0;
    // Taking letters too makes "12ab" one bad number instead of a number followed by a word.
    while (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_]))) {
      const int digit = hexDigit(text_[at_]);
      // The limit is tested before multiplying, so the value stays below 2 to the 45th and cannot
      // wrap. It can still exceed 32 bits, so callers check their own range.
      if (digit < 0 || digit >= base || value > (uint64_t{1} << 40)) {
        fail(line_, "bad number '" + text_.substr(start, at_ - start + 1) + "'");
        // Jumping to the end makes later calls return the end of the text, which stops the parser.
        at_ = text_.size();
        return Token{};
      }
      value = value * base + digit;
      ++digits;
      ++at_;
    }
    // Reached by 0x with no digits after it.
    if (digits == 0) {
      fail(line_, "bad number");
      return Token{};
    }
    token.kind = TokenKind::Number;
    token.number = value;
    token.text = text_.substr(start, at_ - start);
    return token;
  }
  if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
    const size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
    token.kind = TokenKind::Word;
    // Upper case makes keywords, types and unquoted names independent of case.
    token.text = upper(text_.substr(start, at_ - start));
    return token;
  }
  if (c == '"') {
    ++at_;
    std::string bytes;
    for (;;) {
      // A string has to close on its own line, so a missing quote is reported where the string
      // began.
      if (at_ >= text_.size() || text_[at_] == '\n') {
        fail(token.line, "unterminated string");
        return Token{};
      }
      char ch = text_[at_++];
      if (ch == '"') {
        if (at_ < text_.size() && text_[at_] == '"') {  // "" stands for one quote
          bytes += '"';
          ++at_;
          continue;
        }
        break;
      }
      if (ch != '\\') {
        bytes += ch;
        continue;
      }
      // A backslash at the very end of the text goes back to the loop's first check, which reports
      // the unterminated string.
      if (at_ >= text_.size()) continue;
      ch = text_[at_++];
      switch (ch) {
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case '\\': bytes += '\\'; break;
        case '"': bytes += '"'; break;
        // Takes at most two digits: \x414 is the byte 0x41 followed by the character 4.
        case 'x': {
          int value = 0, count = 0;
          while (count < 2 && at_ < text_.size() && hexDigit(text_[at_]) >= 0) value = value * 16 + hexDigit(text_[at_++]), ++count;
          if (count == 0) {
            fail(token.line, "\\x without hex digits");
            return Token{};
          }
          bytes += static_cast<char>(value);
          break;
        }
        default:
          // Octal with up to three digits, cut to one byte: \101 is 65, and \777 is 511, which
          // becomes 255. \0 puts a zero byte in the string.
          if (ch >= '0' && ch <= '7') {
            int value = ch - '0', count = 1;
            while (count < 3 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7') value = value * 8 + (text_[at_++] - '0'), ++count;
            bytes += static_cast<char>(value & 0xFF);
          } else {
            fail(token.line, std::string("unknown escape \\") + ch);
            return Token{};
          }
      }
    }
    token.kind = TokenKind::String;
    token.text = std::move(bytes);
    return token;
  }
  fail(line_, std::string("unexpected character '") + c + "'");
  at_ = text_.size();
  return Token{};
}

// Fills the token even on failure, and checks the upper limit so that callers can narrow the
// number.
bool ScriptParser::expectNumber(Token& token, uint64_t maximum, const char* what) {
  token = next();
  if (token.kind != TokenKind::Number) return fail(token.line, std::string("expected ") + what);
  if (token.number > maximum) return fail(token.line, std::string(what) + " out of range: " + token.text);
  return true;
}

bool ScriptParser::expectString(Token& token, const char* what) {
  token = next();
  if (token.kind != TokenKind::String) return fail(token.line, std::string("expected ") + what + " in quotes");
  return true;
}

bool ScriptParser::isClose(const Token& token) const { return token.kind == TokenKind::Word && token.text == "END"; }

// The opening BEGIN or brace may be left out; the closing one is still required by the loops that
// follow.
bool ScriptParser::skipOpen() {
  const Token token = peek();
  if (token.kind == TokenKind::Word && token.text == "BEGIN") next();
  return true;
}

// A resource is identified by type, id and name together. Named ones have id 0 and numbered ones
// an empty name, so number 0 and a name do not collide. The scan covers the whole script, so a
// string id repeated in a second STRINGTABLE is refused as well.
bool ScriptParser::addResource(ResourceScript& out, Resource resource, int line) {
  for (const auto& existing : out.resources)
    if (existing.type == resource.type && existing.id == resource.id && existing.name == resource.name)
      return fail(line, resource.type + " " + (resource.name.empty() ? std::to_string(resource.id) : resource.name) +
                            " is defined twice");
  out.resources.push_back(std::move(resource));
  return true;
}

bool ScriptParser::readFile(const std::string& name, std::vector<uint8_t>& data, ResourceScript& out, int line) {
  // A path starting with a slash is used as it is; others are taken relative to folder_.
  const std::string path = (!name.empty() && name[0] == '/') ? name : folder_ + "/" + name;
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail(line, "cannot read " + path);
  data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // The size is checked after reading, and the file joins the inputs only if it passes.
  if (data.size() > kMaxFileSize) return fail(line, path + " is too large");
  out.inputFiles.push_back(path);
  return true;
}

// Each line becomes a STRING resource of its own, holding the bytes of the text without a
// terminator.
bool ScriptParser::parseStringTable(ResourceScript& out) {
  skipOpen();
  for (;;) {
    Token token = next();
    if (isClose(token)) return true;
    // The end of the text can mean a missing END or a token that could not be read; the earlier
    // message wins in the second case.
    if (token.kind == TokenKind::End) return fail(token.line, error_.empty() ? "STRINGTABLE without END" : error_);
    if (token.kind != TokenKind::Number) return fail(token.line, "expected a string id or END");
    if (token.number > kMaxId) return fail(token.line, "string id out of range: " + token.text);
    Token text;
    if (!expectString(text, "string text")) return false;
    Resource resource{"STRING", static_cast<uint32_t>(token.number), {}, {}};
    resource.data.assign(text.text.begin(), text.text.end());
    if (!addResource(out, std::move(resource), token.line)) return false;
  }
}

// All four parts are required: after "1, 2" the next statement's word is met where a number should
// be, and that fails.
bool ScriptParser::parseFourPartVersion(uint32_t (&parts)[4]) {
  for (auto& part : parts) {
    Token token;
    if (!expectNumber(token, kMaxVersionPart, "version part")) return false;
    part = static_cast<uint32_t>(token.number);
  }
  return true;
}

// A script may have one version record. The flag is set before the body is read, and writeBlob
// uses it to add the VERSION resource.
bool ScriptParser::parseVersionInfo(ResourceScript& out) {
  if (out.hasVersion) return fail(line_, "a second VERSIONINFO");
  out.hasVersion = true;
  skipOpen();
  VersionRecord& record = out.version;
  for (;;) {
    Token token = next();
    if (isClose(token)) break;
    if (token.kind != TokenKind::Word) return fail(token.line, error_.empty() ? "VERSIONINFO without END" : error_);
    if (token.text == "FILEVERSION") {
      if (!parseFourPartVersion(record.fileVersion)) return false;
    } else if (token.text == "PRODUCTVERSION") {
      if (!parseFourPartVersion(record.productVersion)) return false;
    } else if (token.text == "TRANSLATION") {
      Token language, codePage;
      if (!expectNumber(language, 0xFFFF, "language") || !expectNumber(codePage, 0xFFFF, "code page")) return false;
      record.translations.emplace_back(static_cast<uint16_t>(language.number), static_cast<uint16_t>(codePage.number));
    } else if (token.text == "VALUE") {
      Token name, text;
      if (!expectString(name, "value name") || !expectString(text, "value text")) return false;
      if (name.text.empty() || name.text.size() > 255) return fail(name.line, "bad value name");
      if (text.text.size() > kMaxValueLength) return fail(text.line, "value too long");
      // Names are compared without regard to case but stored as written.
      for (const auto& [existing, ignored] : record.values)
        if (upper(existing) == upper(name.text)) return fail(name.line, "value " + name.text + " is given twice");
      record.values.emplace_back(name.text, text.text);
    } else {
      return fail(token.line, "unknown VERSIONINFO statement " + token.text);
    }
  }
  // Without a TRANSLATION statement one default pair is added, so a parsed record has at least
  // one.
  if (record.translations.empty()) record.translations.emplace_back(0x0409, 0x04B0);
  return true;
}

bool ScriptParser::parseDataResource(ResourceScript& out, const std::string& type, int line) {
  if (type.empty() || type.size() > kMaxTypeName) return fail(line, "bad resource type");
  // These two have data formats built elsewhere. writeBlob also adds VERSION 1 after the duplicate
  // check has run, so one defined here could end up in the blob twice.
  if (type == "STRING" || type == "VERSION") return fail(line, type + " resources come from STRINGTABLE and VERSIONINFO");
  Resource resource{type, 0, {}, {}};
  if (!expectIdOrName(resource.id, resource.name, "resource id or name")) return false;
  Token source = next();
  // The word TEXT takes the string itself as data, while a bare string is the name of a file to
  // read.
  if (source.kind == TokenKind::Word && source.text == "TEXT") {
    Token text;
    if (!expectString(text, "inline text")) return false;
    resource.data.assign(text.text.begin(), text.text.end());
  } else if (source.kind == TokenKind::String) {
    if (!readFile(source.text, resource.data, out, source.line)) return false;
  } else {
    return fail(source.line, "expected a file name in quotes or TEXT \"...\"");
  }
  return addResource(out, std::move(resource), line);
}

// Sets either the id or the name and leaves the other alone, so callers start with 0 and an empty
// name.
bool ScriptParser::expectIdOrName(uint32_t& id, std::string& name, const char* what) {
  Token token = next();
  if (token.kind == TokenKind::Number) {
    if (token.number > kMaxId) return fail(token.line, "resource id out of range: " + token.text);
    id = static_cast<uint32_t>(token.number);
    return true;
  }
  // These words have a meaning of their own in statements. Refusing them makes a forgotten id, as
  // in RCDATA TEXT "x", an error at the right place instead of a resource called TEXT.
  if (token.kind == TokenKind::Word && token.text != "BEGIN" && token.text != "END" && token.text != "TEXT") {
    if (token.text.size() > kMaxTypeName) return fail(token.line, "resource name too long");
    name = token.text;
    return true;
  }
  return fail(token.line, std::string("expected a ") + what);
}

// ACCELERATORS id { "c", command [, options] ... }: each entry becomes 6
// bytes (flags, key, command; 16 bits each, little-endian). A key in quotes is
// a character ("^C" a control character); a number is a virtual key with
// VIRTKEY. Options: VIRTKEY, ASCII, SHIFT, CONTROL, ALT, NOINVERT.
bool ScriptParser::parseAccelerators(ResourceScript& out, int line) {
  Resource resource{"ACCELERATORS", 0, {}, {}};
  if (!expectIdOrName(resource.id, resource.name, "accelerator table id or name")) return false;
  skipOpen();
  for (;;) {
    Token key = next();
    if (isClose(key)) break;
    if (key.kind == TokenKind::End) return fail(key.line, error_.empty() ? "ACCELERATORS without END" : error_);
    uint32_t code = 0;
    if (key.kind == TokenKind::String && key.text.size() == 1) {
      code = static_cast<unsigned char>(key.text[0]);
    } else if (key.kind == TokenKind::String && key.text.size() == 2 && key.text[0] == '^') {
      // Keeps the low five bits of the upper-case letter: "^C" is 0x43 & 0x1F, which is 3.
      code = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(key.text[1]))) & 0x1F;
    } else if (key.kind == TokenKind::Number && key.number <= 0xFFFF) {
      code = static_cast<uint32_t>(key.number);
    } else {
      return fail(key.line, "expected an accelerator key: one character in quotes, \"^X\", or a number");
    }
    Token command;
    if (!expectNumber(command, 0xFFFF, "command id")) return false;
    uint32_t flags = 0;
    for (;;) {
      const Token option = peek();
      // Nothing but the line end closes an entry, so options have to be on the same line as the
      // command id.
      if (option.kind != TokenKind::Word || option.line != command.line) break;
      next();
      if (option.text == "VIRTKEY") flags |= 0x01;
      else if (option.text == "NOINVERT") flags |= 0x02;
      else if (option.text == "SHIFT") flags |= 0x04;
      else if (option.text == "CONTROL") flags |= 0x08;
      else if (option.text == "ALT") flags |= 0x10;
      else if (option.text != "ASCII") return fail(option.line, "unknown accelerator option " + option.text);
    }
    // A virtual key named by a letter in quotes is that letter's key.
    if ((flags & 0x01) && key.kind == TokenKind::String && code >= 'a' && code <= 'z') code -= 'a' - 'A';
    // "c", 100, VIRTKEY, CONTROL has flags 0x09 and code 0x43 and gives the bytes 09 00 43 00 64
    // 00.
    for (uint32_t value : {flags, code, static_cast<uint32_t>(command.number)}) {
      resource.data.push_back(static_cast<uint8_t>(value));
      resource.data.push_back(static_cast<uint8_t>(value >> 8));
    }
  }
  return addResource(out, std::move(resource), line);
}

// Reads statements until the text ends. The result is complete only when this returns true.
bool ScriptParser::parse(ResourceScript& out) {
  for (;;) {
    Token token = next();
    // Has to come before the test for the end, because a bad token looks like the end and would
    // otherwise pass as success.
    if (!error_.empty()) return false;
    if (token.kind == TokenKind::End) return true;
    if (token.kind == TokenKind::Number) {
      // "id DIALOG ...": the classic order of a dialog statement.
      const Token type = next();
      if (type.kind != TokenKind::Word || (type.text != "DIALOG" && type.text != "DIALOGEX"))
        return fail(token.line, "expected a statement");
      if (token.number > kMaxId) return fail(token.line, "resource id out of range: " + token.text);
      // The id in front of the keyword is handed over, so parseDialog does not look for one.
      if (!parseDialog(out, type.text == "DIALOGEX", token.line, true, static_cast<uint32_t>(token.number), {}))
        return false;
      continue;
    }
    if (token.kind != TokenKind::Word) return fail(token.line, "expected a statement");
    bool ok;
    if (token.text == "STRINGTABLE") {
      ok = parseStringTable(out);
    } else if (token.text == "VERSIONINFO") {
      ok = parseVersionInfo(out);
    } else if (token.text == "RESOURCE") {
      Token type = next();
      if (type.kind != TokenKind::Word) return fail(type.line, "expected a resource type after RESOURCE");
      ok = parseDataResource(out, type.text, token.line);
    } else if (token.text == "ACCELERATORS") {
      ok = parseAccelerators(out, token.line);
    } else if (token.text == "DIALOG" || token.text == "DIALOGEX") {
      ok = parseDialog(out, token.text == "DIALOGEX", token.line, false, 0, {});
    } else if (knownDataTypes().count(token.text)) {
      ok = parseDataResource(out, token.text, token.line);
    } else if (const Token type = peek();
               type.kind == TokenKind::Word && (type.text == "DIALOG" || type.text == "DIALOGEX")) {
      // "NAME DIALOG ...": a named template in the classic order.
      next();
      // The word in front of DIALOG is used as the name, with the same length limit as in
      // expectIdOrName; the id stays 0.
      if (token.text.size() > kMaxTypeName) return fail(token.line, "resource name too long");
      ok = parseDialog(out, type.text == "DIALOGEX", token.line, true, 0, token.text);
    } else {
      return fail(token.line, "unknown statement " + token.text);
    }
    if (!ok) return false;
  }
}

}  // namespace zevrc
