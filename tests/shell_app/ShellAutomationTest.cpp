// The automation script's lines: what a driver writes and what the shell
// takes from it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/ShellAutomation.h"

namespace {

using shell::DialogAnswer;
using shell::ShellAutomation;

// A blank belongs to a text when quotes surround either the text alone (1006="Card Shark") or the
// whole pair ("1006=two  blanks"); both blanks of the latter must survive.
TEST(ShellAutomation, DialogLinesTakeQuotedTextsWithBlanks) {
  struct Case {
    const char* line;
    bool valid;
    std::vector<std::pair<int, std::string>> texts;
    int press;
  } cases[] = {
      {"dialog 133 1006=guest 1010=zevplay press 1", true, {{1006, "guest"}, {1010, "zevplay"}}, 1},
      {"dialog 133 1006=\"Card Shark\" 1010=zevplay press 1", true, {{1006, "Card Shark"}, {1010, "zevplay"}}, 1},
      {"dialog 133 \"1006=two  blanks\" press 2", true, {{1006, "two  blanks"}}, 2},
      {"dialog 133 1006=\"\" press 1", true, {{1006, ""}}, 1},
      {"dialog 133 1006=\"Card Shark press 1", false, {}, 0},  // the quote never closes
      {"dialog 133 1006=guest", false, {}, 0},                // no button
  };
  for (const Case& c : cases) {
    // Fresh optionals for each line, or a dialog parsed from an earlier row could satisfy the
    // checks of a later one.
    std::optional<DialogAnswer> dialog;
    std::optional<int> msgbox;
    EXPECT_EQ(ShellAutomation::ParseLine(c.line, dialog, msgbox), c.valid) << c.line;
    // A rejected line is judged by the return value alone; what ParseLine leaves in the outputs is
    // not checked.
    if (!c.valid) continue;
    ASSERT_TRUE(dialog) << c.line;
    EXPECT_EQ(dialog->templateId, 133) << c.line;
    EXPECT_EQ(dialog->texts, c.texts) << c.line;
    EXPECT_EQ(dialog->press, c.press) << c.line;
  }
  std::optional<DialogAnswer> dialog;
  std::optional<int> msgbox;
  ASSERT_TRUE(ShellAutomation::ParseLine("msgbox 7", dialog, msgbox));
  // Comparing the optional itself also fails when it is empty, so no separate check is needed.
  EXPECT_EQ(msgbox, 7);
}

}  // namespace
