// SRF files: opening and its errors, the map walk, loading with srf2 flags,
// reading in pieces, the record table, and Mac Roman text.
#include <cstring>

#include "SrfFixture.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/FourCharTag.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/xMacToWinText.h"
#include "duvo/media/xResource.h"

namespace {

using SrfTable = SrfFixture;

constexpr uint32_t kOff4 = MakeFourCharTag('o', 'f', 'f', '4');
constexpr uint32_t kText = MakeFourCharTag('T', 'e', 'x', 't');
constexpr uint32_t kMn01 = MakeFourCharTag('M', 'n', '0', '1');

// The order counts: the map keeps the three off4 entries as listed, with the id 1000 twice, and
// lookups by id or by index depend on it.
std::vector<uint8_t> basicSrf(int version = 1) {
  srftool::SrfWriteOptions options;
  options.version = version;
  return srftool::buildSrf({SrfFixture::resource("off4", 1000, "picture"), SrfFixture::resource("Text", 1000, "words"),
                            SrfFixture::resource("off4", 1000, "second copy"), SrfFixture::resource("off4", -5, "neg")},
                           options);
}

TEST_F(SrfTable, OpenErrorsCarryTheFileName) {
  std::vector<uint8_t> good = basicSrf();
  std::vector<uint8_t> longer = good;
  // One byte more than the size in the header, which is enough to refuse a file opened at offset
  // 0.
  longer.push_back(0);
  std::vector<uint8_t> foreign = good;
  // The fourth byte of the signature is the version digit, and only 1 and 2 are known.
  foreign[3] = '3';
  std::vector<uint8_t> hugeMap = good;
  // Bytes 8 to 11 hold the map length, high byte first. 65532 is far more than this small file
  // contains.
  hugeMap[8] = 0;
  hugeMap[9] = 0;
  hugeMap[10] = 0xFF;
  hugeMap[11] = 0xFC;  // 65532
  srftool::SrfWriteOptions shortMapOptions;
  shortMapOptions.padMapTo = 400;
  std::vector<uint8_t> shortMap = srftool::buildSrf({}, shortMapOptions);
  // Cuts the file inside its 400-byte map. Bytes 4 to 7, the file size, are set to 100 as well, so
  // the size check agrees and only the map length is wrong.
  shortMap.resize(100);
  shortMap[4] = 0;
  shortMap[5] = 0;
  shortMap[6] = 0;
  shortMap[7] = 100;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int16_t code;
  } cases[] = {
      {"good.srf", good, 0},
      {"longer.srf", longer, ERR_FILE_MISSING},
      {"foreign.srf", foreign, ERR_FILE_MISSING},
      {"hugemap.srf", hugeMap, ERR_FILE_MISSING},
      {"shortmap.srf", shortMap, ERR_FILE_MISSING},
      {"header.srf", {'s', 'r', 'f', '1', 0, 0}, ERR_FILE_MISSING},
  };
  for (const Case& c : cases) {
    write(c.name, c.bytes);
    SrfFileTable table;
    // The first argument of Open is the caller's reference number, by which IsOpen and the loads
    // name the file later.
    EXPECT_EQ(xGuard([&] { table.Open(3, c.name, 0); }), c.code) << c.name;
    if (c.code != 0) {
      // The subject starts with a blank and is in brackets, ready to be put behind an error
      // message.
      EXPECT_EQ(std::string(xGetErrorSubject()), std::string(" (") + c.name + ")");
      EXPECT_EQ(table.GetOpenCount(), 0);
    } else {
      EXPECT_EQ(table.IsOpen(3), 1);
    }
  }
  SrfFileTable table;
  // A file that cannot be opened has its own code, unlike one that opens but is no valid SRF.
  EXPECT_EQ(xGuard([&] { table.Open(1, "absent.srf", 0); }), ERR_FILE_OPEN);
  EXPECT_EQ(table.GetOpenCount(), 0);
}

TEST_F(SrfTable, EmbeddedAtAStartOffset) {
  // 777 bytes of filler come first, so the load below succeeds only if the offsets inside the SRF
  // are taken from its start and not from the start of the outer file.
  std::vector<uint8_t> outer(777, 0xAB);
  std::vector<uint8_t> srf = basicSrf(2);
  outer.insert(outer.end(), srf.begin(), srf.end());
  outer.resize(outer.size() + 50, 0xCD);  // more behind the SRF is fine here
  std::string path = write("outer.bin", outer);
  SrfFileTable table;
  ASSERT_EQ(xGuard([&] { table.Open(0, xFileSpec(path.c_str()), 777); }), 0);
  void* block = nullptr;
  ASSERT_EQ(xGuard([&] { block = table.LoadResource(kText, 1000, kSrfAnyFile); }), 0);
  EXPECT_EQ(text(block, 5), "words");
  xFreeResource(block);
  // xFreeResource takes the pointer by reference and clears it.
  EXPECT_EQ(block, nullptr);
}

TEST_F(SrfTable, LookupsFollowMapOrder) {
  write("a.srf", basicSrf());
  SrfFileTable table;
  ASSERT_EQ(xGuard([&] { table.Open(0, "a.srf", 0); }), 0);
  void* picture = nullptr;
  void* words = nullptr;
  ASSERT_EQ(xGuard([&] {
              picture = table.LoadResource(kOff4, 1000, 0);
              words = table.LoadResource(kText, 1000, 0);
            }),
            0);
  EXPECT_EQ(text(picture, xResourceSize(picture)), "picture");  // the first of two in map order
  EXPECT_EQ(text(words, xResourceSize(words)), "words");
  xFreeResource(picture);
  xFreeResource(words);
  EXPECT_EQ(table.GetResourceSize(kOff4, -5), 3u);
  // Asking for the size of an absent resource gives 0 and raises nothing, while loading one
  // raises.
  EXPECT_EQ(table.GetResourceSize(kMn01, 1), 0u);
  // Counts entries, not distinct ids, so the second copy of 1000 is included.
  EXPECT_EQ(table.CountResources(kOff4, kSrfAnyFile), 3);
  int32_t third = 0;
  ASSERT_EQ(xGuard([&] { third = table.GetNthResourceId(kOff4, 2, 0); }), 0);
  EXPECT_EQ(third, -5);
  // Indexes start at 0, so 3 is one past the last. This error has no subject, while a failed load
  // names the type and id.
  EXPECT_EQ(xGuard([&] { table.GetNthResourceId(kOff4, 3, 0); }), ERR_RESOURCE_MISSING);
  EXPECT_STREQ(xGetErrorSubject(), "");
  EXPECT_EQ(xGuard([&] { table.LoadResource(kMn01, 2006, kSrfAnyFile); }), ERR_RESOURCE_MISSING);
  EXPECT_STREQ(xGetErrorSubject(), " (Mn01 2006)");
  // Nothing is open under reference 7 yet; the load looks only there and does not fall back to
  // file 0.
  EXPECT_EQ(xGuard([&] { table.LoadResource(kOff4, 1000, 7); }), ERR_RESOURCE_MISSING);
  // File names are found whatever their letter case.
  ASSERT_EQ(xGuard([&] { table.Open(7, "A.SRF", 0); }), 0);
  // The same file is open under 0 and 7 now. Naming 7 counts its one Text entry, where kSrfAnyFile
  // would count both.
  EXPECT_EQ(table.CountResources(kText, 7), 1);
}

TEST_F(SrfTable, CountsUseOnlyTheLowSixteenBits) {
  std::vector<uint8_t> srf = srftool::buildSrf({resource("Text", 1, "x"), resource("Text", 2, "y")});
  // The header takes 12 bytes and the group's tag 4, so its count lies at 16 to 19. It now reads
  // 0x12340002, of which only the low 2 may be used.
  srf[16] = 0x12;  // high half of the first group's count
  srf[17] = 0x34;
  write("count.srf", srf);
  SrfFileTable table;
  ASSERT_EQ(xGuard([&] { table.Open(0, "count.srf", 0); }), 0);
  EXPECT_EQ(table.CountResources(kText, 0), 2);
  EXPECT_EQ(table.GetResourceSize(kText, 2), 1u);
}

TEST_F(SrfTable, CountsBeyondTheMapStayInsideIt) {
  std::vector<uint8_t> srf = srftool::buildSrf({resource("Text", 1, "x")});
  srf[18] = 0xFF;  // the group claims 65535 entries
  srf[19] = 0xFF;
  write("overrun.srf", srf);
  SrfFileTable table;
  ASSERT_EQ(xGuard([&] { table.Open(0, "overrun.srf", 0); }), 0);
  // The entry that exists is still found. Index 5 is below the claimed count but lies beyond the
  // map's end, so it must raise instead of reading on.
  EXPECT_EQ(table.GetResourceSize(kText, 1), 1u);
  EXPECT_EQ(xGuard([&] { table.GetNthResourceId(kText, 5, 0); }), ERR_RESOURCE_MISSING);
}

TEST_F(SrfTable, StoredSizesOfSrf2) {
  srftool::SrfWriteOptions v2;
  v2.version = 2;
  srftool::SrfResource shorter = resource("Text", 2, "abcdefgh");
  shorter.storedSize = 3;  // flag 0, three bytes stored, the rest reads as zero
  srftool::SrfResource packed = resource("Text", 3, "abcdefgh");
  // Half of the eight bytes are stored, with flag 1. Such a resource cannot be loaded and raises a
  // read error.
  packed.storedSize = 4;
  packed.flag = 1;
  srftool::SrfResource larger = resource("Text", 4, "ab");
  larger.storedSize = 6;  // stored larger than the resource: damaged
  srftool::SrfResource empty = resource("Text", 5, "");
  write("v2.srf", srftool::buildSrf({resource("Text", 1, "same"), shorter, packed, larger, empty}, v2));
  SrfFileTable table;
  ASSERT_EQ(xGuard([&] { table.Open(0, "v2.srf", 0); }), 0);
  void* block = nullptr;
  ASSERT_EQ(xGuard([&] { block = table.LoadResource(kText, 1, 0); }), 0);
  EXPECT_EQ(text(block, 4), "same");
  xFreeResource(block);
  ASSERT_EQ(xGuard([&] { block = table.LoadResource(kText, 2, 0); }), 0);
  ASSERT_EQ(xResourceSize(block), 8u);
  // The explicit length keeps the zeros in the expected string, which would otherwise end after
  // "abc".
  EXPECT_EQ(text(block, 8), std::string("abc\0\0\0\0\0", 8));
  xFreeResource(block);
  EXPECT_EQ(xGuard([&] { block = table.LoadResource(kText, 3, 0); }), ERR_FILE_READ);
  EXPECT_EQ(xGuard([&] { block = table.LoadResource(kText, 4, 0); }), ERR_FILE_READ);
  ASSERT_EQ(xGuard([&] { block = table.LoadResource(kText, 5, 0); }), 0);
  EXPECT_EQ(xResourceSize(block), 0u);
  xFreeResource(block);
}

TEST_F(SrfTable, LargeResourcesReadAcrossPieces) {
  std::string big(100000, 0);
  // i * 7 alone repeats every 256 bytes. Adding i / 251 shifts the pattern as it goes on, so a
  // piece read twice or put in the wrong place shows up.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  srftool::SrfWriteOptions options;
  // Header 12 + map 32740 = 32752. The eight bytes of the Text resource follow, so the large one
  // starts at 32760.
  options.padMapTo = 32760 - 12 - 8;  // data of the first resource starts at 32760 - 8
  write("big.srf", srftool::buildSrf({resource("Text", 0, "12345678"), resource("off4", 1, big)}, options));
  SrfFileTable table;
  ASSERT_EQ(xGuard([&] { table.Open(0, "big.srf", 0); }), 0);
  void* block = nullptr;
  ASSERT_EQ(xGuard([&] { block = table.LoadResource(kOff4, 1, 0); }), 0);
  ASSERT_EQ(xResourceSize(block), big.size());
  EXPECT_EQ(text(block, big.size()), big);
  xFreeResource(block);
  // Data that the file does not hold fails as a short read.
  std::vector<uint8_t> cut = srftool::buildSrf({resource("off4", 1, big)});
  // Bytes 28 to 31 hold the size, high byte first. 100000 is 0x000186A0 and becomes 0x001086A0, or
  // 1083040.
  cut[28] = 0x00;  // the entry's size: 1 MB, more than the SRF holds
  cut[29] = 0x10;
  write("cut.srf", cut);
  SrfFileTable other;
  ASSERT_EQ(xGuard([&] { other.Open(0, "cut.srf", 0); }), 0);
  EXPECT_EQ(xGuard([&] { block = other.LoadResource(kOff4, 1, 0); }), ERR_FILE_READ);
  // block was cleared by the free above, and a load that raises assigns nothing.
  EXPECT_EQ(block, nullptr);
}

TEST_F(SrfTable, ClosingMovesTheLastRecordIntoThePlace) {
  write("one.srf", srftool::buildSrf({resource("Text", 1, "one")}));
  write("two.srf", srftool::buildSrf({resource("Text", 2, "two")}));
  write("three.srf", srftool::buildSrf({resource("Text", 3, "three")}));
  SrfFileTable table;
  ASSERT_EQ(xGuard([&] {
              table.Open(1, "one.srf", 0);
              table.Open(2, "two.srf", 0);
              table.Open(3, "three.srf", 0);
            }),
            0);
  // Record 3 takes the place of record 1, so a search across files now meets three.srf before
  // two.srf. Reference numbers stay with their files.
  table.Close(1);
  EXPECT_EQ(table.GetOpenCount(), 2);
  EXPECT_STREQ(table.GetFileName(3), "three.srf");
  EXPECT_EQ(table.CountResources(kText, 3), 1);
  EXPECT_EQ(table.GetNthResourceId(kText, 0, kSrfAnyFile), 3);  // records in their new order
  // Closing a reference that is not open changes nothing.
  table.Close(99);
  EXPECT_EQ(table.GetOpenCount(), 2);
  table.CloseAll();
  EXPECT_EQ(table.GetOpenCount(), 0);
  EXPECT_EQ(table.GetFileName(2), nullptr);
}

TEST_F(SrfTable, TheHundredAndFirstOpenIsRefused) {
  write("many.srf", srftool::buildSrf({resource("Text", 1, "x")}));
  auto table = std::make_unique<SrfFileTable>();
  // One file may be open many times as long as the references differ, so the limit is reached with
  // a single file on disk.
  for (int16_t i = 0; i < kSrfMaxOpenFiles; ++i) ASSERT_EQ(xGuard([&] { table->Open(i, "many.srf", 0); }), 0);
  // The file itself is fine; the full table is the reason. The refused open must leave the count
  // and reference 100 as they were.
  EXPECT_EQ(xGuard([&] { table->Open(100, "many.srf", 0); }), ERR_FILE_MISSING);
  EXPECT_EQ(table->GetOpenCount(), kSrfMaxOpenFiles);
  EXPECT_EQ(table->IsOpen(100), 0);
}

TEST_F(SrfTable, MapAtTheLargestLengthOpens) {
  srftool::SrfWriteOptions options;
  // The longest map allowed must still open, and its entry must still be found. LoadText leaves
  // plain ASCII such as "wide" as it is.
  options.padMapTo = kSrfMaxMapLength;
  write("wide.srf", srftool::buildSrf({resource("Text", 9, "wide")}, options));
  SrfFileTable table;
  ASSERT_EQ(xGuard([&] { table.Open(0, "wide.srf", 0); }), 0);
  void* block = nullptr;
  ASSERT_EQ(xGuard([&] { block = table.LoadText(kText, 9, 0); }), 0);
  EXPECT_EQ(text(block, 4), "wide");
  xFreeResource(block);
}

TEST(ResourceBlocks, ResizeKeepsTheBytesAndFreeClearsThePointer) {
  void* block = xNewResource(4);
  std::memcpy(block, "abcd", 4);
  ASSERT_EQ(xGuard([&] { xResizeResource(block, 8); }), 0);
  EXPECT_EQ(xResourceSize(block), 8u);
  // The added bytes are zero.
  EXPECT_EQ(std::memcmp(block, "abcd\0\0\0\0", 8), 0);
  xFreeResource(block);
  EXPECT_EQ(block, nullptr);
  xFreeResource(block);  // null: nothing
  EXPECT_EQ(xResourceSize(nullptr), 0u);
}

TEST(MacToWinText, TableAndLookAlikes) {
  // 0x8E is é in Mac Roman and becomes 0xE9, its Windows code. 0xAD, the not-equal sign, has no
  // Windows code and becomes the look-alike "=". ASCII stays as it is.
  char text[] = "\x8E\xF0\xAD\xCA\xD7\xD9\x80\x41";
  xMacToWinText(text);
  // The literal is split before "A" because A is a hex digit and would be read as part of the
  // escape \xC4.
  EXPECT_EQ(std::string(text), "\xE9\xF0=\xFF\xB0\x9F\xC4" "A");
  // With a count given, a zero byte does not end the text: the byte behind it is converted too.
  char counted[] = {'\x8E', 0, '\xA5'};
  xMacToWinText(counted, 3);
  EXPECT_EQ(static_cast<uint8_t>(counted[0]), 0xE9);
  EXPECT_EQ(static_cast<uint8_t>(counted[2]), 0x95);
  EXPECT_STREQ(FourCharTagText(MakeFourCharTag('o', 'f', 'f', '4')), "off4");
}

}  // namespace
