/*
 * Checks reading of ini files through the calls modelled on the Windows profile functions: single
 * values, numbers, lists of sections and keys, and the limits on size. One fixture text holds the
 * odd cases of the format and is read with both kinds of line end. The C-style calls fill a
 * caller's buffer and return the length without the final terminator, so the helpers here turn
 * such buffers back into strings. A file that can't be read behaves like one without the key, and
 * the caller's default is returned.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../paths/scratch_folder.h"
#include "plat/profile.h"

namespace {

using testing_support::ScratchFolder;

// One fixture file, read with LF and with CRLF line ends.
const char* const kFixtureLines[] = {
    "; a comment line",
    "orphan=before any section",
    "[Main]",
    "Name = Zantor Game  ",
    "Quoted = \"  padded  \"",
    "Single='x'",
    "HalfQuoted=\"open",
    "Empty=",
    "Blank =   ",
    "Key With Blanks = yes",
    "dup=first",
    "DUP=second",
    "NoEqualsHere",
    ";Commented=1",
    "  [ Spaced ]  ",
    "inner = 1 = 2",
    "[other]",
    "x=1",
    "[MAIN]",
    "late=hidden by the first Main",
};

// The line end is appended to every line, the last one too, so both variants differ in nothing
// else.
std::string fixture(const char* lineEnd) {
  std::string text;
  for (const char* line : kFixtureLines) text.append(line).append(lineEnd);
  return text;
}

std::string read(const std::string& file, const char* section, const char* key, const char* fallback = "<missing>",
                 plat::DWORD size = 255) {
  // The buffer is filled with a byte that isn't zero, so a missing terminator shows up in the
  // check below.
  std::string buffer(size, '\x7f');
  // The returned length counts the copied characters only, so the terminator must stand right at
  // that index.
  const plat::DWORD length = plat::getPrivateProfileString(section, key, fallback, buffer.data(), size, file.c_str());
  EXPECT_EQ(buffer[length], '\0');
  return buffer.substr(0, length);
}

TEST(ProfileRead, ValuesInLfAndCrlfFiles) {
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // The first match wins for keys and sections alike: "dup" gives "first", and "late" isn't found
  // because it stands in a second Main. One matching pair of quotes is taken off and keeps the
  // blanks inside, while a lone quote stays. A value runs on from the first "=", so "inner" is "1
  // = 2".
  const Case cases[] = {
      {"Main", "Name", "Zantor Game"},
      {"main", "NAME", "Zantor Game"},
      {" Main ", "Name", "Zantor Game"},
      {"Main", "Quoted", "  padded  "},
      {"Main", "Single", "x"},
      {"Main", "HalfQuoted", "\"open"},
      {"Main", "Empty", ""},
      {"Main", "Blank", ""},
      {"Main", "key with blanks", "yes"},
      {"Main", "dup", "first"},
      {"Main", "late", "<missing>"},
      {"Main", "NoEqualsHere", "<missing>"},
      {"Main", ";Commented", "<missing>"},
      {"Main", "Commented", "<missing>"},
      {"Main", "orphan", "<missing>"},
      {"spaced", "inner", "1 = 2"},
      {"OTHER", "X", "1"},
      {"Missing", "x", "<missing>"},
  };
  for (const char* lineEnd : {"\n", "\r\n"}) {
    ScratchFolder folder;
    folder.write("client.ini", fixture(lineEnd));
    const std::string file = folder / "client.ini";
    for (const Case& c : cases) {
      EXPECT_EQ(read(file, c.section, c.key), c.expected)
          << "[" << c.section << "] " << c.key << (lineEnd[0] == '\r' ? " CRLF" : " LF");
    }
  }
}

TEST(ProfileRead, CopiesAreCutToTheBufferAndDefaultsTrimmed) {
  ScratchFolder folder;
  folder.write("a.ini", "[S]\nk=abcdef\n");
  const std::string file = folder / "a.ini";
  // The size includes the terminator: 4 leaves room for "abc", 7 fits all of "abcdef", and 1
  // leaves just an empty string.
  EXPECT_EQ(read(file, "S", "k", "", 4), "abc");
  EXPECT_EQ(read(file, "S", "k", "", 7), "abcdef");
  EXPECT_EQ(read(file, "S", "k", "", 1), "");
  EXPECT_EQ(read(file, "S", "none", "defaultText", 5), "defa");
  EXPECT_EQ(read(file, "S", "none", "spaced   "), "spaced") << "trailing blanks of the default go";
  EXPECT_EQ(read(file, "S", "none", nullptr), "");
  char untouched = 'u';
  // With a size of 0 there is no room even for a terminator, so nothing may be written.
  EXPECT_EQ(plat::getPrivateProfileString("S", "k", "", &untouched, 0, file.c_str()), 0u);
  EXPECT_EQ(untouched, 'u');
  EXPECT_EQ(read(folder / "no-such.ini", "S", "k", "fallback"), "fallback");
  char noFile[16];
  // With no file name the default is still copied, and 8 is the length of "fallback".
  EXPECT_EQ(plat::getPrivateProfileString("S", "k", "fallback", noFile, sizeof noFile, nullptr), 8u);
  EXPECT_STREQ(noFile, "fallback");
  EXPECT_EQ(plat::readProfileString("s", "K", "d", file), "abcdef");
  EXPECT_EQ(plat::readProfileString("s", "other", "d", file), "d");
}

TEST(ProfileRead, Numbers) {
  ScratchFolder folder;
  folder.write("n.ini", "[N]\nplain=42\nneg= -7\nlead=12abc\nword=abc\nempty=\nbig=4294967297\n");
  const std::string file = folder / "n.ini";
  struct Case {
    const char* key;
    plat::UINT expected;
  };
  // The default of 99 is for a missing key only: one that is empty or holds no number gives 0.
  // Digits are read up to the first other character, so "12abc" gives 12. The value 4294967297 is
  // 2^32 + 1, which leaves 1 in 32 bits.
  const Case cases[] = {
      {"plain", 42},
      {"neg", static_cast<plat::UINT>(-7)},
      {"lead", 12},
      {"word", 0},
      {"empty", 0},
      {"big", 1},  // wraps like 32-bit arithmetic
      {"missing", 99},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::getPrivateProfileInt("n", c.key, 99, file.c_str()), c.expected) << c.key;
}

// Splits a list whose names each end in a zero byte. The position moves past the name and its
// terminator, so for "a" and "bc" it goes 0, 2, 5 and stops at a length of 5.
std::vector<std::string> splitList(const char* buffer, plat::DWORD length) {
  std::vector<std::string> names;
  for (plat::DWORD at = 0; at < length;) {
    const std::string name(buffer + at);
    names.push_back(name);
    at += static_cast<plat::DWORD>(name.size()) + 1;
  }
  return names;
}

TEST(ProfileRead, SectionAndKeyLists) {
  ScratchFolder folder;
  folder.write("c.ini", fixture("\r\n"));
  const std::string file = folder / "c.ini";
  char buffer[512];
  plat::DWORD length = plat::getPrivateProfileSectionNames(buffer, sizeof buffer, file.c_str());
  // Both spellings of Main are listed, in file order, although a lookup by name stops at the
  // first.
  EXPECT_EQ(splitList(buffer, length), (std::vector<std::string>{"Main", "Spaced", "other", "MAIN"}));
  EXPECT_EQ(buffer[length], '\0');

  // A null key asks for the names of all keys in the section instead of a value.
  length = plat::getPrivateProfileString("other", nullptr, "", buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(splitList(buffer, length), std::vector<std::string>{"x"});
  length = plat::getPrivateProfileString("main", nullptr, "", buffer, sizeof buffer, file.c_str());
  EXPECT_EQ(splitList(buffer, length), (std::vector<std::string>{"Name", "Quoted", "Single", "HalfQuoted", "Empty",
                                                                 "Blank", "Key With Blanks", "dup"}));

  length = plat::getPrivateProfileSection("MAIN", buffer, sizeof buffer, file.c_str());
  const auto pairs = splitList(buffer, length);
  // The key list above names "dup" once, but the section gives both of its lines, which makes 9
  // pairs. The comment and the line without "=" are in neither.
  ASSERT_EQ(pairs.size(), 9u);
  // The blanks around "=" and at the end of the line are gone, so the pair is rebuilt and not
  // copied from the file.
  EXPECT_EQ(pairs[0], "Name=Zantor Game");
  EXPECT_EQ(pairs[8], "DUP=second");

  // A list that does not fit is cut, doubly terminated, and reported as size - 2.
  length = plat::getPrivateProfileSectionNames(buffer, 8, file.c_str());
  EXPECT_EQ(length, 6u);
  // Of the 8 bytes, 6 hold "Main", its terminator and the "S" of the next name, and the last 2 are
  // the closing zeros.
  EXPECT_EQ(std::string(buffer, 7), std::string("Main\0Sp", 7).substr(0, 6) + std::string(1, '\0'));
  EXPECT_EQ(buffer[7], '\0');
  length = plat::getPrivateProfileSectionNames(buffer, sizeof buffer, (folder / "none.ini").c_str());
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(buffer[0], '\0');
}

TEST(ProfileRead, NamesThatAreNoFilesReadAsMissing) {
  ScratchFolder folder;
  folder.makeFolder("folder.ini");
  // Opening a pipe that has no writer normally blocks, so a read that didn't look at the kind of
  // file first could hang here.
  ASSERT_EQ(mkfifo((folder / "pipe.ini").c_str(), 0600), 0);
  for (const char* name : {"folder.ini", "pipe.ini"}) {
    EXPECT_EQ(plat::readProfileString("S", "k", "default", folder / name), "default") << name;
    // Writing has to fail as well, so that neither the folder nor the pipe is replaced by a new
    // file.
    EXPECT_FALSE(plat::writePrivateProfileString("S", "k", "v", (folder / name).c_str())) << name;
  }
}

TEST(ProfileRead, LimitsOnHugeLinesAndFiles) {
  ScratchFolder folder;
  const std::string longValue(100 * 1024, 'v');
  folder.write("long.ini", "[S]\nlong=" + longValue + "\nafter=ok\n");
  const std::string file = folder / "long.ini";
  const std::string value = plat::readProfileString("S", "long", "", file);
  // The 5 bytes of "long=" count towards the 32768 of the line, which leaves 32763 for the value.
  EXPECT_EQ(value.size(), 32u * 1024 - 5) << "a line counts up to 32 KiB";
  // The rest of the cut line is skipped up to its end, so the next key is still read as a line of
  // its own.
  EXPECT_EQ(plat::readProfileString("S", "after", "", file), "ok");
  EXPECT_TRUE(plat::writePrivateProfileString("S", "added", "1", file.c_str()));
  // The cut applies to reading only. A write that built the file from the cut lines would lose
  // most of this value.
  EXPECT_NE(testing_support::readFile(file).find(longValue), std::string::npos) << "writes keep long lines whole";

  std::string huge = "[S]\nk=v\n";
  // Adds 17 MiB on one line behind a key that is otherwise readable, so a failure to find it comes
  // from the size of the file alone.
  huge.append(17u << 20, '#');
  folder.write("huge.ini", huge);
  const std::string hugeFile = folder / "huge.ini";
  EXPECT_EQ(plat::readProfileString("S", "k", "default", hugeFile), "default");
  // A file too large to read must not be written either, since its contents would be lost. The
  // size is compared afterwards to show that it was left alone.
  EXPECT_FALSE(plat::writePrivateProfileString("S", "k", "w", hugeFile.c_str()));
  EXPECT_EQ(testing_support::readFile(hugeFile).size(), huge.size());
}

}  // namespace
