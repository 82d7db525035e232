#pragma once
// Reads a resource script into a ResourceScript.

#include <string>

#include "ResourceScript.h"

namespace zevrc {

class ScriptParser {
 public:
  // `folder` is where file names in the script are resolved.
  ScriptParser(std::string text, std::string scriptName, std::string folder);

  // Parses the whole script; false with error() set ("name:line: what").
  bool parse(ResourceScript& out);
  const std::string& error() const { return error_; }

 private:
  enum class TokenKind { Word, Number, String, End };
  struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // word (upper case), string bytes, or number digits
    uint64_t number = 0;
    bool negative = false;    // a number written with "-" in front
    bool afterComma = false;  // a comma stood between it and the token before
    int line = 0;
  };

  Token next();
  Token peek();
  bool fail(int line, const std::string& what);
  bool expectNumber(Token& token, uint64_t maximum, const char* what);
  bool expectString(Token& token, const char* what);
  bool parseStringTable(ResourceScript& out);
  bool parseVersionInfo(ResourceScript& out);
  bool parseFourPartVersion(uint32_t (&parts)[4]);
  bool parseDataResource(ResourceScript& out, const std::string& type, int line);
  bool parseAccelerators(ResourceScript& out, int line);
  // A resource id (a number) or name (a word, kept in upper case).
  bool expectIdOrName(uint32_t& id, std::string& name, const char* what);
  bool addResource(ResourceScript& out, Resource resource, int line);
  // DIALOG / DIALOGEX (ScriptDialog.cpp); the id or name is read already
  // when idKnown, as in the "id DIALOG ..." order.
  bool parseDialog(ResourceScript& out, bool extended, int line, bool idKnown, uint32_t id, const std::string& name);
  bool parseDialogControl(DialogTemplate& dialog, const Token& keyword);
  bool expectSigned(Token& token, int32_t& value, const char* what);
  bool expectStyle(uint32_t& value, uint32_t defaults);
  bool expectControlId(int32_t& id);
  bool expectText(std::string& text, const char* what);
  bool optionalFollows();
  bool readFile(const std::string& name, std::vector<uint8_t>& data, ResourceScript& out, int line);
  bool skipOpen();
  bool isClose(const Token& token) const;

  std::string text_;
  std::string scriptName_;
  std::string folder_;
  size_t at_ = 0;
  int line_ = 1;
  bool hasPeeked_ = false;
  Token peeked_;
  std::string error_;
};

}  // namespace zevrc
