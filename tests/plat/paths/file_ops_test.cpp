/*
 * Exercises the file layer against real files: attributes, folder making and removal, renames,
 * atomic replacement, whole-file reads and writes, and the File object. Paths are mostly given
 * with backslashes and in another case than on disk, so the name lookup is tested along with each
 * operation. The free functions return 0 or a positive errno value, while File reads and writes
 * return a byte count together with an error. Results are checked through the plain helpers of the
 * scratch folder header, so a fault in the layer can't hide itself.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "plat/clock.h"
#include "plat/fileio.h"
#include "scratch_folder.h"

namespace {

using testing_support::ScratchFolder;

TEST(FileOps, AttributesOfFilesAndFolders) {
  ScratchFolder root;
  root.write("Data/File.bin", std::string(1234, 'x'));
  plat::FileInfo info;
  ASSERT_EQ(plat::fileInfo(root.path() + "\\data\\file.BIN", info), 0);
  EXPECT_FALSE(info.isDirectory);
  EXPECT_EQ(info.size, 1234u);
  // File times count units of 100 ns, so 20000000 of them make two seconds. The tolerance is added
  // on either side and never subtracted, as these are unsigned values.
  const uint64_t now = plat::fileTimeNow();
  EXPECT_LE(info.modifiedTime, now + 20000000);  // within two seconds either way
  EXPECT_GE(info.modifiedTime + 20000000, now);

  ASSERT_EQ(plat::fileInfo(root.path() + "\\DATA", info), 0);
  EXPECT_TRUE(info.isDirectory);
  // fileExists holds for folders too, while folderExists is false for a plain file.
  EXPECT_TRUE(plat::fileExists(root.path() + "\\DATA"));
  EXPECT_TRUE(plat::folderExists(root.path() + "\\DATA"));
  EXPECT_FALSE(plat::folderExists(root.path() + "\\DATA\\FILE.BIN"));
  EXPECT_EQ(plat::fileInfo(root.path() + "\\nothing", info), ENOENT);
  EXPECT_FALSE(plat::fileExists(root.path() + "\\nothing"));
  EXPECT_FALSE(plat::fileExists(""));
}

TEST(FileOps, FoldersAndDeletion) {
  ScratchFolder root;
  EXPECT_EQ(plat::createFolder(root.path() + "\\One"), 0);
  EXPECT_EQ(plat::createFolder(root.path() + "\\one"), EEXIST) << "the existing folder is found by case";
  // createFolder makes just the last part, so a missing parent is an error, unlike with
  // createFolders below.
  EXPECT_EQ(plat::createFolder(root.path() + "\\Missing\\Two"), ENOENT);
  // "one" is matched to the existing One and the rest is made in the case given. The trailing
  // separator adds no further folder.
  EXPECT_EQ(plat::createFolders(root.path() + "\\one\\A\\B\\C\\"), 0);
  EXPECT_TRUE(testing_support::exists(root / "One/A/B/C"));
  EXPECT_EQ(plat::createFolders(root.path() + "\\one\\a"), 0) << "existing folders are fine";
  // The folder still holds B, and a removal never reaches into the contents.
  EXPECT_EQ(plat::removeFolder(root.path() + "\\one\\a"), ENOTEMPTY);
  root.write("One/file.txt", "x");
  // A plain file in the middle of the path can't be passed through, so nothing is made below it.
  EXPECT_EQ(plat::createFolders(root.path() + "\\one\\file.txt\\x"), ENOTDIR);
  EXPECT_EQ(plat::deleteFile(root.path() + "\\ONE\\FILE.TXT"), 0);
  EXPECT_FALSE(testing_support::exists(root / "One/file.txt"));
  EXPECT_EQ(plat::deleteFile(root.path() + "\\one\\file.txt"), ENOENT);
  EXPECT_EQ(plat::deleteFile(root.path() + "\\one"), EISDIR) << "folders are not files";
  // C is the innermost folder and empty, so it can go, while its parents stay.
  EXPECT_EQ(plat::removeFolder(root.path() + "\\one\\a\\b\\c"), 0);
}

TEST(FileOps, RenameNeverReplacesAnExistingTarget) {
  ScratchFolder root;
  root.write("from.txt", "source");
  root.write("Target.txt", "target");
  struct Case {
    const char* target;
    plat::FileError expected;
  };
  const Case cases[] = {
      {"Target.txt", EEXIST},
      {"TARGET.TXT", EEXIST},  // the same file for a case-blind system
      {"missing\\x.txt", ENOENT},
  };
  // The same source serves every case, so each refusal must leave both it and the target
  // untouched. The contents are read again after each call for that reason.
  for (const Case& c : cases) {
    EXPECT_EQ(plat::renameNoReplace(root.path() + "\\from.txt", root.path() + "\\" + c.target), c.expected)
        << c.target;
    EXPECT_EQ(testing_support::readFile(root / "from.txt"), "source");
    EXPECT_EQ(testing_support::readFile(root / "Target.txt"), "target");
  }
  // The source is found by case as well, and the new name is made just as given.
  EXPECT_EQ(plat::renameNoReplace(root.path() + "\\FROM.txt", root.path() + "\\New.txt"), 0);
  EXPECT_EQ(testing_support::readFile(root / "New.txt"), "source");
  EXPECT_FALSE(testing_support::exists(root / "from.txt"));
  // The rename above used up the source, so a second one finds nothing to move.
  EXPECT_EQ(plat::renameNoReplace(root.path() + "\\from.txt", root.path() + "\\Other.txt"), ENOENT);
}

TEST(FileOps, AtomicReplaceSwapsInOneStepAndKeepsAnOpenOldFile) {
  ScratchFolder root;
  root.write("Lib.so", "old contents");
  root.write("lib.so.new", "new contents");
  // A reader that has the old file open keeps reading the old bytes.
  const int reader = ::open((root / "Lib.so").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  // The new file takes over the name while the open descriptor stays with the old file, which
  // lives on until it is closed.
  EXPECT_EQ(plat::replaceFileAtomically(root.path() + "\\LIB.SO.NEW", root.path() + "\\lib.so"), 0)
      << "both names are found by case";
  EXPECT_EQ(testing_support::readFile(root / "Lib.so"), "new contents");
  EXPECT_FALSE(testing_support::exists(root / "lib.so.new"));
  char old[32] = {};
  // "old contents" has 12 bytes. The buffer is zeroed and larger than that, so the bytes read are
  // terminated for the comparison below.
  EXPECT_EQ(::read(reader, old, sizeof old), 12);
  EXPECT_STREQ(old, "old contents");
  ::close(reader);

  root.write("fresh.tmp", "x");
  EXPECT_EQ(plat::replaceFileAtomically(root.path() + "/fresh.tmp", root.path() + "/Fresh.txt"), 0)
      << "a missing target is simply made";
  EXPECT_EQ(testing_support::readFile(root / "Fresh.txt"), "x");

  root.makeFolder("Folder");
  root.write("other.tmp", "y");
  struct Case {
    const char* from;
    const char* to;
    plat::FileError expected;
  };
  // Folders are refused on either side, and a missing source is reported as such even though its
  // target is missing too.
  const Case cases[] = {
      {"other.tmp", "Folder", EISDIR},
      {"Folder", "other2.tmp", EISDIR},
      {"missing.tmp", "x.txt", ENOENT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::replaceFileAtomically(root / c.from, root / c.to), c.expected) << c.from << " -> " << c.to;
  // The first case failed on its target, so its source must still be there with its contents.
  EXPECT_EQ(testing_support::readFile(root / "other.tmp"), "y");
}

// A file system other than the one of the scratch folder, or nullopt.
std::optional<std::string> otherFileSystem(const std::string& than) {
  // Two paths lie on different file systems when their device numbers differ. Both have to be
  // examined before that can be judged, so a failure of either means there is no second one to
  // use.
  struct stat here {};
  struct stat shm {};
  if (stat(than.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0) return std::nullopt;
  // The folder must be writable as well, since the test makes its own folder there.
  if (here.st_dev == shm.st_dev || access("/dev/shm", W_OK) != 0) return std::nullopt;
  return std::string("/dev/shm");
}

TEST(FileOps, RenameAcrossFileSystemsCopiesWithoutReplacing) {
  ScratchFolder root;
  const auto other = otherFileSystem(root.path());
  if (!other) GTEST_SKIP() << "no second file system to move across";
  // mkdtemp fills in the X characters in place, so this has to be a writable array, and the final
  // name can be copied only after the call.
  char pattern[] = "/dev/shm/zev-p2-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string away = pattern;
  // The size makes a copy in pieces take several rounds: with 64 KiB at a time, three rounds move
  // 196608 bytes and a fourth the rest.
  const std::string payload(200000, 'p');
  root.write("big.bin", payload);
  // The mode is set by hand so that the check at the end doesn't depend on the umask of the
  // process.
  chmod((root / "big.bin").c_str(), 0640);
  root.write("taken.bin", "taken");

  // A taken target is refused within one file system first and then across two, where a plain
  // rename can't work and the contents have to be copied.
  EXPECT_EQ(plat::renameNoReplace(root / "big.bin", root / "taken.bin"), EEXIST);
  std::ofstream(away + "/taken.bin") << "kept";
  EXPECT_EQ(plat::renameNoReplace(root / "big.bin", away + "/taken.bin"), EEXIST);
  EXPECT_EQ(testing_support::readFile(away + "/taken.bin"), "kept");
  // The refused move must not have removed the source, since the successful move below still needs
  // it.
  EXPECT_EQ(testing_support::readFile(root / "big.bin"), payload);

  EXPECT_EQ(plat::renameNoReplace(root / "big.bin", away + "/moved.bin"), 0);
  EXPECT_EQ(testing_support::readFile(away + "/moved.bin"), payload);
  // Having been copied, the source must go, or the move would leave two files.
  EXPECT_FALSE(testing_support::exists(root / "big.bin"));
  struct stat st {};
  ASSERT_EQ(stat((away + "/moved.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the copy keeps the permissions";
  // This folder lies outside the scratch folder, whose destructor doesn't reach it.
  std::filesystem::remove_all(away);
}

TEST(FileObject, ShortReadsAndWritesAreReported) {
  ScratchFolder root;
  root.write("five.txt", "12345");
  plat::File file;
  ASSERT_EQ(file.open(root.path() + "\\FIVE.TXT", plat::FileMode::read), 0);
  char buffer[16] = {};
  // Asking for 16 bytes of a 5-byte file gives a short count with no error, so callers have to
  // look at the count.
  const plat::IoResult got = file.read(buffer, sizeof buffer);
  EXPECT_EQ(got.bytes, 5u);
  EXPECT_EQ(got.error, 0) << "the end of the file is not an error";
  EXPECT_EQ(std::string(buffer, got.bytes), "12345");
  // The first read left the position at the end, so the next one gets 0 bytes. That is how a
  // caller sees the end.
  EXPECT_EQ(file.read(buffer, sizeof buffer).bytes, 0u);
  const plat::IoResult refused = file.write("x", 1);
  EXPECT_EQ(refused.bytes, 0u);
  EXPECT_EQ(refused.error, EBADF) << "a file opened for reading refuses writes";

  plat::File full;
  // This Linux device can be opened but fails each write with ENOSPC, which stands for a full
  // disk. Where it can't be opened, the block is passed over.
  if (full.open("/dev/full", plat::FileMode::readWrite) == 0) {
    const plat::IoResult put = full.write("abc", 3);
    EXPECT_EQ(put.error, ENOSPC);
    EXPECT_EQ(put.bytes, 0u);
  }

  plat::File created;
  // The name differs from five.txt in no way but the separator, and createNew refuses it. The
  // failed open leaves the object usable for the next one.
  EXPECT_EQ(created.open(root.path() + "\\five.txt", plat::FileMode::createNew), EEXIST);
  ASSERT_EQ(created.open(root.path() + "\\Six.txt", plat::FileMode::createNew), 0);
  EXPECT_EQ(created.write("123456", 6).bytes, 6u);
  EXPECT_EQ(created.size(), 6);
  EXPECT_EQ(created.close(), 0);
  EXPECT_EQ(testing_support::readFile(root / "Six.txt"), "123456");

  plat::File sized;
  ASSERT_EQ(sized.open(root.path() + "\\six.txt", plat::FileMode::readWrite), 0);
  // Shrinking cuts the tail, so "123456" becomes "123". The size and the end position from seek
  // must both agree with that.
  EXPECT_EQ(sized.setSize(3), 0);
  EXPECT_EQ(sized.size(), 3);
  EXPECT_EQ(sized.seek(0, SEEK_END), 3);
  sized.close();
  EXPECT_EQ(testing_support::readFile(root / "Six.txt"), "123");
  // Puts the six bytes back after the cut, so that the append below ends at eight.
  root.write("Six.txt", "123456");

  plat::File appended;
  ASSERT_EQ(appended.open(root.path() + "\\six.TXT", plat::FileMode::append), 0);
  // No seek comes first: append mode itself puts the bytes behind the existing ones.
  EXPECT_EQ(appended.write("78", 2).bytes, 2u);
  appended.close();
  EXPECT_EQ(testing_support::readFile(root / "Six.txt"), "12345678");
}

TEST(FileOps, WholeFileReadsAndAtomicWrites) {
  ScratchFolder root;
  root.write("settings.ini", "old contents");
  chmod((root / "settings.ini").c_str(), 0600);
  std::string bytes;
  EXPECT_EQ(plat::readWholeFile(root / "SETTINGS.INI", bytes), 0);
  EXPECT_EQ(bytes, "old contents");
  // The last argument is a size limit. The file has 12 bytes, so a limit of 4 is refused with
  // EFBIG and not met by cutting the contents.
  EXPECT_EQ(plat::readWholeFile(root / "settings.ini", bytes, 4), EFBIG);
  EXPECT_EQ(plat::readWholeFile(root / "none.ini", bytes), ENOENT);

  // A reader holding the old file keeps the old bytes whole: the file is replaced, not rewritten.
  const int oldFd = open((root / "settings.ini").c_str(), O_RDONLY);
  ASSERT_GE(oldFd, 0);
  EXPECT_EQ(plat::writeWholeFileAtomically(root / "Settings.INI", "new"), 0);
  char buffer[64] = {};
  // The descriptor was opened before the write and still leads to the old file, so all 12 old
  // bytes are there although the name now leads to "new".
  EXPECT_EQ(pread(oldFd, buffer, sizeof buffer, 0), 12);
  close(oldFd);
  EXPECT_EQ(std::string(buffer), "old contents");
  EXPECT_EQ(testing_support::readFile(root / "settings.ini"), "new");
  struct stat st {};
  ASSERT_EQ(stat((root / "settings.ini").c_str(), &st), 0);
  // The replacement is a new file, so its mode has to be carried over from the old one.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "permissions survive the replacement";
  size_t entries = 0;
  // The count also shows that "Settings.INI" was matched to settings.ini, as otherwise there would
  // be two files. It has to come before the link and its target are added.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";

  // Through a symbolic link the file it points to is replaced, and the link stays.
  root.write("real/target.ini", "t");
  ASSERT_EQ(symlink((root / "real/target.ini").c_str(), (root / "link.ini").c_str()), 0);
  EXPECT_EQ(plat::writeWholeFileAtomically(root / "link.ini", "through link"), 0);
  EXPECT_EQ(testing_support::readFile(root / "real/target.ini"), "through link");
  // lstat looks at the link itself, where stat would look at the file behind it.
  ASSERT_EQ(lstat((root / "link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // The write makes no missing folders. Which error it gives is left open.
  EXPECT_NE(plat::writeWholeFileAtomically(root / "missing/x.ini", "x"), 0);
}

}  // namespace
