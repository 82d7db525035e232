// The word filter: entries with stars, sentences, and the encoded resource.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WordFilterResource.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "game/net/EncodedTextReader.h"
#include "game/net/WordFilter.h"

namespace {

std::vector<uint8_t> Encode(const std::string& text) { return wordfilter::BuildResourceFromText(text); }

class WordFilterTest : public ::testing::Test {
 protected:
  void Load(const std::string& text) {
    // Starts from an empty list, so that a case meets its own entry and none left from the case
    // before.
    WordFilter::Clear();
    bytes = Encode(text);
    ASSERT_TRUE(WordFilter::LoadFromBytes(bytes.data(), bytes.size()));
  }
  void TearDown() override {
    // The filter is global. Its source must go as well, since a test may install one that refers
    // to its own local variables.
    WordFilter::Clear();
    WordFilter::SetResourceSource(nullptr);
  }
  std::vector<uint8_t> bytes;
};

// In the table, passes is 1 for a word let through and 0 for a filtered one. A closing star allows
// more letters after the entry, a leading star allows letters before it, and case is ignored. Two
// rows fix less obvious results: "*ab" lets "abxab" through, and a lone star filters nothing.
TEST_F(WordFilterTest, StarsMatchAtTheEndsAndElsewhereOnlyWholeWords) {
  struct Case {
    const char* entry;
    const char* word;
    int passes;
  } cases[] = {
      {"bad", "bad", 0},    {"bad", "badly", 1},    {"bad", "abad", 1},  {"bad*", "badly", 0},
      {"*bad", "abad", 0},  {"*bad", "badly", 1},   {"*bad*", "abadly", 0}, {"*ab", "abxab", 1},
      {"BAD", "bAd", 0},    {"*", "anything", 1},
  };
  for (const Case& c : cases) {
    Load(std::string(c.entry) + "\r\n\r\n");
    EXPECT_EQ(WordFilter::CheckWord(c.word), c.passes) << c.entry << " " << c.word;
  }
}

TEST_F(WordFilterTest, SentencesReportTheFirstFilteredWord) {
  Load("bad\r\nugly\r\n12x\r\n");
  EXPECT_EQ(WordFilter::EntryCount(), 3u);
  char word[4];
  // The sentence's order decides, not the list's: "ugly" is reported although "bad" is the earlier
  // entry. Four bytes hold three letters and the closing null.
  EXPECT_EQ(WordFilter::CheckSentence("so ugly and bad!", word, sizeof word), 0);
  EXPECT_STREQ(word, "ugl");  // cut to the buffer
  char full[16];
  // Punctuation parts words just as spaces do, so "bad" is found between the comma and the
  // exclamation mark.
  EXPECT_EQ(WordFilter::CheckSentence("well,bad!", full, sizeof full), 0);
  EXPECT_STREQ(full, "bad");
  EXPECT_EQ(WordFilter::CheckSentence("all good here", full, sizeof full), 1);
  // The buffer still held "bad" from the call before; a sentence that passes empties it.
  EXPECT_STREQ(full, "");
}

TEST_F(WordFilterTest, BadChecksumsAndShortResourcesLeaveNoList) {
  bytes = Encode("bad\r\n");
  // One flipped bit is enough for the load to fail. No entries remain, and with an empty list even
  // "bad" passes.
  bytes[0] ^= 1;
  EXPECT_FALSE(WordFilter::LoadFromBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(WordFilter::EntryCount(), 0u);
  EXPECT_EQ(WordFilter::CheckWord("bad"), 1);

  bytes = Encode("bad\r\n");
  bytes.pop_back();  // the header claims one byte more than there is
  EXPECT_FALSE(WordFilter::LoadFromBytes(bytes.data(), bytes.size()));

  // An entry of 2000 letters must neither fail the load nor swallow the line after it.
  std::string longLine(2000, 'q');
  bytes = Encode(longLine + "\r\nbad\r\n");
  EXPECT_TRUE(WordFilter::LoadFromBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(WordFilter::CheckWord("bad"), 0);
}

TEST_F(WordFilterTest, LoadRaisesFileMissingWithoutTheResource) {
  // No source is installed at this point, which relies on TearDown having removed any earlier one.
  EXPECT_EQ(xGuard([] { WordFilter::Load(0); }), ERR_FILE_MISSING);
  std::vector<uint8_t> good = Encode("bad\r\n");
  WordFilter::SetResourceSource([&](int32_t id, xVector<uint8_t>* data) {
    // Load(0) asks for id 1000 and is served. Load(1001) is refused here, which ends in the same
    // error as having no source.
    if (id != 1000) return false;
    data->assign(good.begin(), good.end());
    return true;
  });
  EXPECT_EQ(xGuard([] { WordFilter::Load(0); }), 0);
  EXPECT_EQ(WordFilter::CheckWord("BAD"), 0);
  EXPECT_EQ(xGuard([] { WordFilter::Load(1001); }), ERR_FILE_MISSING);
}

}  // namespace
