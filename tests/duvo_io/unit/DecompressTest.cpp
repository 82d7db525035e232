/*
 * Feeds deflate data made by the gzip tool through the numbered decompression streams and compares
 * what comes out with the source text. A frame is built from a 16-byte header and the raw deflate
 * bytes, then passed to a stream in pieces, and the stream is drained after each piece. Closing
 * tells whether the whole expansion arrived and matched the header's check value. The stream slots
 * are shared by the process, so the fixture restarts the module around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duvo/io/xDecompress.h"
#include "support/IoTestFolder.h"
#include "support/Process.h"

namespace {

// Adler-32 worked out here independently of the library, so a fault there cannot hide itself. The
// loop takes unsigned bytes because a negative char would spoil the sums. For "a" (97) both sums
// end at 98, giving 0x00620062.
uint32_t adler32Of(const std::string& data) {
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// Shifts of 24, 16, 8 and 0 put the highest byte first whatever the host's byte order: 0x01020304
// becomes 01 02 03 04.
void putBigEndian(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Raw deflate made by gzip (not zlib): `gzip -n -9 -c`, its 10-byte header
// and 8-byte trailer cut off, framed with the 16-byte header.
std::string frameWithGzip(const std::string& data, uint32_t adler) {
  IoTestFolder dir("gzip");
  dir.write("in", data);
  EXPECT_TRUE(runTool({"gzip", "-n", "-9", "-c"}, dir.file("in"), dir.file("out.gz")));
  std::string gz = dir.read("out.gz");
  EXPECT_GT(gz.size(), 18u);
  // The header is four 4-byte fields: the tag with its trailing space, the expanded length, a zero
  // and the check value. The deflate data therefore starts at offset 16, which the tests below
  // rely on when they cut or damage a frame.
  std::string frame = "ZIP ";
  putBigEndian(frame, static_cast<uint32_t>(data.size()));
  putBigEndian(frame, 0);
  putBigEndian(frame, adler);
  return frame + gz.substr(10, gz.size() - 18);
}

// The numbers run 0, 37, 74, 10 and repeat after 101 lines, so the text has both near and distant
// matches to compress.
std::string sampleText() {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i * 37 % 101) + " of the word game\r\n";
  return text;
}

// Feeds the pieces, draining after each, with `room` bytes of output per call.
std::string inflatePieces(int16_t stream, const std::vector<std::string>& pieces, uint32_t room) {
  std::string out;
  std::vector<char> buffer(room);
  for (const std::string& piece : pieces) {
    // The length goes in as the room and comes back as the bytes written, so it has to be set
    // again before every call.
    uint32_t length = room;
    xDecompressRun(stream, buffer.data(), &length, piece.data(), static_cast<uint32_t>(piece.size()));
    out.append(buffer.data(), length);
    for (;;) {
      length = room;
      if (xDecompressDrain(stream, buffer.data(), &length) == 0) break;
      out.append(buffer.data(), length);
    }
  }
  return out;
}

class Decompress : public ::testing::Test {
 protected:
  // The four-stream test ends with every slot taken, and it also expects numbering to begin at 1,
  // so the tests count on startup giving all slots back.
  void SetUp() override { xDecompressStartup(); }
  void TearDown() override { xDecompressStartup(); }
};

TEST_F(Decompress, GzipDataFedInEverySplit) {
  std::string text = sampleText();
  std::string frame = frameWithGzip(text, adler32Of(text));
  // Both ends are included: cut 0 gives an empty first piece and the last cut an empty second one.
  // Cuts below 16 split the header itself.
  for (size_t cut = 0; cut <= frame.size(); ++cut) {
    int16_t s = xDecompressOpen();
    ASSERT_NE(s, 0);
    std::string out = inflatePieces(s, {frame.substr(0, cut), frame.substr(cut)}, 100000);
    ASSERT_EQ(out, text) << "cut at " << cut;
    EXPECT_EQ(xDecompressClose(s, 0), 1) << "cut at " << cut;
  }
  std::vector<std::string> bytes;
  for (char c : frame) bytes.emplace_back(1, c);
  int16_t s = xDecompressOpen();
  // With one byte in and seven bytes of room, a single input byte can release more than one call
  // returns, and the drain loop must fetch the rest.
  EXPECT_EQ(inflatePieces(s, bytes, 7), text);
  EXPECT_EQ(xDecompressClose(s, 0), 1);
}

TEST_F(Decompress, HeaderSplitSevenAndNineGivesNoEarlyOutput) {
  std::string text = sampleText();
  std::string frame = frameWithGzip(text, adler32Of(text));
  int16_t s = xDecompressOpen();
  char out[100000];
  uint32_t length = sizeof out;
  EXPECT_EQ(xDecompressRun(s, out, &length, frame.data(), 7), 0u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(inflatePieces(s, {frame.substr(7, 9), frame.substr(16)}, 100000), text);
  EXPECT_EQ(xDecompressClose(s, 0), 1);
}

TEST_F(Decompress, HighRatioStreamLosesNothingWithSmallRoom) {
  // Long runs of one letter, broken every 4096 bytes, shrink so far that one piece of at most
  // 16384 bytes expands to many times the 100000 bytes of room.
  std::string text(8u << 20, 'z');
  for (size_t i = 0; i < text.size(); i += 4096) text[i] = static_cast<char>('a' + i / 4096 % 26);
  std::string frame = frameWithGzip(text, adler32Of(text));
  std::vector<std::string> pieces;
  for (size_t at = 0; at < frame.size(); at += 16384) pieces.push_back(frame.substr(at, 16384));
  int16_t s = xDecompressOpen();
  std::string out = inflatePieces(s, pieces, 100000);
  EXPECT_EQ(out.size(), text.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text.
  EXPECT_TRUE(out == text);
  EXPECT_EQ(xDecompressPending(s), 0u);
  EXPECT_EQ(xDecompressClose(s, 0), 1);
}

// Output that does not fit the room stops on a 32 KB boundary of the whole
// expansion, where the room reaches one, so that a caller writing each run to
// a file writes whole 32 KB pieces; a room short of the next boundary is
// filled. Nothing is lost either way.
TEST_F(Decompress, OutputThatDoesNotFitStopsOnAThirtyTwoKilobyteBoundary) {
  std::string text(1u << 20, 'z');
  for (size_t i = 0; i < text.size(); i += 777) text[i] = static_cast<char>('a' + i % 26);
  const std::string frame = frameWithGzip(text, adler32Of(text));
  struct Case {
    uint32_t before;  // output taken first
    uint32_t room;
    uint32_t expected;
  } cases[] = {
      {0, 100000, 98304},     // 3 x 32768
      {1000, 100000, 97304},  // up to 98304
      {1000, 7, 7},           // short of 32768: the whole room
      {32760, 100, 8},        // exactly to 32768
      {0, 32768, 32768},
      {32768, 65535, 32768},  // up to 65536, one byte short of the next
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "before " << c.before << ", room " << c.room);
    int16_t s = xDecompressOpen();
    std::string out(200000, '\0');
    uint32_t length = c.before;
    // The whole frame goes in with this first call, even where the room is 0, so the drains that
    // follow work from input the stream already holds.
    ASSERT_EQ(xDecompressRun(s, out.data(), &length, frame.data(), static_cast<uint32_t>(frame.size())), c.before);
    length = c.room;
    EXPECT_EQ(xDecompressDrain(s, out.data() + c.before, &length), c.expected);
    EXPECT_EQ(length, c.expected);
    out.resize(c.before + c.expected);
    for (;;) {
      std::string more(100000, '\0');
      length = static_cast<uint32_t>(more.size());
      if (xDecompressDrain(s, more.data(), &length) == 0) break;
      out.append(more.data(), length);
    }
    EXPECT_TRUE(out == text) << "nothing lost";
    EXPECT_EQ(xDecompressClose(s, 0), 1);
  }
}

TEST_F(Decompress, CorruptOrMismatchedDataClosesBad) {
  std::string text = sampleText();
  // Flipping one bit of the check value leaves the deflate data intact, so the text still comes
  // out whole and the mismatch shows at the close.
  std::string wrongCheck = frameWithGzip(text, adler32Of(text) ^ 1);
  int16_t s = xDecompressOpen();
  EXPECT_EQ(inflatePieces(s, {wrongCheck}, 100000), text) << "inflates fully";
  EXPECT_EQ(xDecompressClose(s, 0), 0);

  std::string corrupt = frameWithGzip(text, adler32Of(text));
  // These are the first 24 bytes after the header. A first deflate byte of 0xFF asks for block
  // type 3, which the format reserves, so inflating fails at once.
  for (size_t i = 16; i < 40; ++i) corrupt[i] = static_cast<char>(0xFF);
  s = xDecompressOpen();
  std::string first = inflatePieces(s, {corrupt.substr(0, corrupt.size() / 2)}, 100000);
  EXPECT_LT(first.size(), text.size());
  EXPECT_EQ(inflatePieces(s, {corrupt.substr(corrupt.size() / 2)}, 100000), "") << "nothing after the error";
  EXPECT_EQ(xDecompressClose(s, 0), 0);

  std::string cutShort = frameWithGzip(text, adler32Of(text));
  s = xDecompressOpen();
  inflatePieces(s, {cutShort.substr(0, cutShort.size() - 20)}, 100000);
  EXPECT_EQ(xDecompressClose(s, 0), 0) << "a stream that ended early";
}

TEST_F(Decompress, FourStreamsAtMostAndAbortFrees) {
  int16_t s[4];
  // Streams are numbered from 1, which leaves 0 free to mean that no slot is available.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s[i] = xDecompressOpen(), i + 1);
  EXPECT_EQ(xDecompressOpen(), 0);
  char junk[3] = {1, 2, 3};
  char out[16];
  uint32_t length = sizeof out;
  xDecompressRun(s[2], out, &length, junk, 3);
  // Three bytes do not even complete the header, yet closing with 1 as the second argument returns
  // 1, where the unfinished stream above, closed with 0, returned 0. The freed number 3 is then
  // the next one handed out.
  EXPECT_EQ(xDecompressClose(s[2], 1), 1);
  EXPECT_EQ(xDecompressOpen(), 3);
  EXPECT_EQ(xDecompressClose(9, 0), 0);
}

}  // namespace
