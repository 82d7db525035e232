// The SZDD expander against Debian's mscompress: files compressed by the
// tool come back byte for byte; cut files are errors; plain files are
// copied; read sizes do not matter.

#include "core/LzExpander.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ShellTestHome.h"

namespace {

using shell::LzExpander;
using testing_support::ScratchFolder;

// The tool's output for data (mscompress writes NAME_ beside NAME).
std::string Mscompress(const ScratchFolder& folder, const std::string& name, const std::string& data) {
  folder.write(name, data);
  const std::string command = "mscompress '" + (folder / name) + "' 2>&1";
  shell_test::CommandOutput(command);
  return testing_support::readFile(folder / (name + "_"));
}

std::string Samples(int kind) {
  std::mt19937 random(kind);
  std::string data;
  switch (kind) {
    case 0: return "";
    case 1: return "x";
    case 2: return std::string(5000, ' ');  // matches into the blank-filled window
    case 3:
      for (int i = 0; i < 2000; ++i) data += "the quick brown fox " + std::to_string(i % 37) + "\n";
      return data;
    case 4:
      for (int i = 0; i < 100000; ++i) data += static_cast<char>(random());
      return data;
    default:
      for (int i = 0; i < 300000; ++i) data += static_cast<char>("abcab\0\xff"[random() % 7]);
      return data;
  }
}

TEST(LzExpander, ExpandsWhatMscompressMade) {
  ScratchFolder folder;
  for (int kind = 0; kind <= 5; ++kind) {
    // mscompress 0.4 writes zeros for the literals of a one- or two-byte
    // file, and a stray literal after an empty file's zero length (more data
    // than its header gives, which is refused); those cases are covered by
    // the hand-made data below.
    if (kind <= 1) continue;
    const std::string original = Samples(kind);
    const std::string compressed = Mscompress(folder, "sample" + std::to_string(kind), original);
    ASSERT_GE(compressed.size(), LzExpander::kHeaderSize) << "mscompress made nothing for sample " << kind;
    std::string expanded;
    EXPECT_EQ(LzExpander::ExpandAll(compressed, expanded), 0) << kind;
    EXPECT_TRUE(expanded == original) << "sample " << kind << ": " << expanded.size() << " of " << original.size();

    // From the file, in odd read sizes.
    LzExpander file;
    ASSERT_EQ(file.Open(folder / ("sample" + std::to_string(kind) + "_")), 0);
    EXPECT_TRUE(file.Compressed());
    EXPECT_EQ(file.ExpandedLength(), original.size());
    std::string pieces;
    char buffer[7];
    for (int got; (got = file.Read(buffer, 1 + pieces.size() % sizeof buffer)) > 0;) pieces.append(buffer, got);
    EXPECT_TRUE(pieces == original) << "sample " << kind << " read in pieces";

    // Reads a little over one window and a little over two: each read passes
    // the point where the window's bytes are taken from that read's output.
    for (const size_t readSize : {4096u + 200u, 2u * 4096u + 777u}) {
      LzExpander large;
      ASSERT_EQ(large.Open(folder / ("sample" + std::to_string(kind) + "_")), 0);
      std::string whole;
      std::vector<char> chunk(readSize);
      for (int got; (got = large.Read(chunk.data(), chunk.size())) > 0;) whole.append(chunk.data(), got);
      EXPECT_TRUE(whole == original) << "sample " << kind << " read " << readSize << " bytes at a time";
    }
  }
}

TEST(LzExpander, CutFilesAreErrorsNeverShorterFiles) {
  ScratchFolder folder;
  const std::string compressed = Mscompress(folder, "text", Samples(3));
  for (size_t cut = 8; cut < compressed.size(); cut += (cut < 64 ? 1 : 97)) {
    std::string expanded;
    EXPECT_EQ(LzExpander::ExpandAll(compressed.substr(0, cut), expanded), shell::kLzErrorRead) << "cut at " << cut;
  }
  std::string expanded;
  EXPECT_EQ(LzExpander::ExpandAll(compressed, expanded), 0);
  EXPECT_EQ(expanded, Samples(3));
}

TEST(LzExpander, AHeaderShorterThanItsDataIsAnError) {
  ScratchFolder folder;
  const std::string compressed = Mscompress(folder, "text", Samples(3));
  // The header's length lowered by one, and by a whole line: the data goes
  // on past it (a match running over the end, or whole items after it).
  std::string expanded;
  for (const uint32_t less : {1u, 21u, 4000u}) {
    std::string understated = compressed;
    const uint32_t length = static_cast<uint32_t>(Samples(3).size()) - less;
    for (int i = 0; i < 4; ++i) understated[10 + i] = static_cast<char>(length >> (8 * i));
    EXPECT_EQ(LzExpander::ExpandAll(understated, expanded), shell::kLzErrorRead) << "length less " << less;
  }
  EXPECT_EQ(LzExpander::ExpandAll(compressed + "trailing", expanded), shell::kLzErrorRead) << "bytes after the data";
  // Hand-made: a zero-length header followed by one literal.
  const std::string magic("SZDD\x88\xF0\x27\x33", 8);
  EXPECT_EQ(LzExpander::ExpandAll(magic + "A" + "x" + std::string(4, '\0') + "\x01" + "a", expanded),
            shell::kLzErrorRead);
  EXPECT_EQ(LzExpander::ExpandAll(magic + "A" + "x" + std::string(4, '\0'), expanded), 0);
  EXPECT_EQ(expanded, "");
}

TEST(LzExpander, PlainAndOddInput) {
  std::string out;
  EXPECT_EQ(LzExpander::ExpandAll("plain text, no header", out), 0);
  EXPECT_EQ(out, "plain text, no header");
  EXPECT_EQ(LzExpander::ExpandAll("SZDD", out), 0) << "too short for the magic: plain";
  EXPECT_EQ(out, "SZDD");
  const std::string magic("SZDD\x88\xF0\x27\x33", 8);
  EXPECT_EQ(LzExpander::ExpandAll(magic + "B", out), shell::kLzErrorRead) << "a header cut short";
  std::string header = magic + "B" + std::string(5, '\0');
  EXPECT_EQ(LzExpander::ExpandAll(header, out), shell::kLzErrorUnknownAlg);
  // Hand-made: flag 0x03 (two literals, then matches), "ab", then a match of
  // 4 at 0xFF0 (the first byte written) gives "ab" + "abab".
  std::string data = magic + "A" + "x" + std::string("\x06\0\0\0", 4) + "\x03" + "ab" + "\xF0\xF1";
  EXPECT_EQ(LzExpander::ExpandAll(data, out), 0);
  EXPECT_EQ(out, "ababab");
  // A match into the untouched window gives blanks.
  data = magic + "A" + "x" + std::string("\x03\0\0\0", 4) + std::string("\x00\x00\x00", 3);
  EXPECT_EQ(LzExpander::ExpandAll(data, out), 0);
  EXPECT_EQ(out, "   ");

  LzExpander missing;
  EXPECT_EQ(missing.Open("/nonexistent/file"), shell::kLzErrorBadInHandle);
  char buffer[4];
  EXPECT_LT(missing.Read(buffer, 4), 0);
}

}  // namespace
