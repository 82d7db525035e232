// The signed manifest: what verifies, what does not, files checked against
// it (digests from sha256sum as the oracle), and libraries loaded only when
// they match.

#include "core/FileManifest.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ManifestTestKeys.h"
#include "ShellTestHome.h"
#include "core/ShellManifest.h"
#include "plat/module.h"

namespace {

using shell::FileManifest;
using shell::ManifestCheck;
using shell_test::EntryFor;
using shell_test::SignedManifest;

// sha256sum's digest of a file, as text.
std::string Sha256sum(const std::string& path) {
  // sha256sum prints the digest first, 64 hex digits for 32 bytes, and then the file name, so the
  // cut keeps the digest alone. The path stands in single quotes for the command and must not
  // contain one.
  return shell_test::CommandOutput("sha256sum '" + path + "'").substr(0, 64);
}

TEST(FileManifest, SignedTextVerifiesAndFindsNamesAnyCaseEitherSeparator) {
  const std::string text = SignedManifest({EntryFor("ZEVauth.so", "library"), EntryFor("Data\\Pic.gif", "gif")});
  ASSERT_FALSE(text.empty());
  // rfind with position 0 can match only at the start, which makes this a test for the prefix.
  EXPECT_EQ(text.rfind("ZEV manifest 1\n", 0), 0u);
  const auto manifest = FileManifest::Verify(text, shell::ManifestPublicKey());
  ASSERT_TRUE(manifest);
  ASSERT_EQ(manifest->Entries().size(), 2u);
  const shell::ManifestEntry* pic = manifest->Find("data/PIC.GIF");
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->size, 3u);
  EXPECT_EQ(pic->digest, shell::Sha256::Of("gif"));
  EXPECT_NE(manifest->Find("zevauth.SO"), nullptr);
  // Case and separators are folded, but the extension is part of the name: without ".so" nothing
  // is found.
  EXPECT_EQ(manifest->Find("ZEVauth"), nullptr);

  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_FALSE(FileManifest::Verify(crlf, shell::ManifestPublicKey()))
      << "the signature covers the bytes as signed; a CRLF copy is another text";
}

TEST(FileManifest, AnythingButTheSignedTextIsRefused) {
  const std::string text = SignedManifest({EntryFor("ZEVauth.so", "library")});
  ASSERT_FALSE(text.empty());
  // This is the public half of another key pair. It serves twice: as a key that does not fit the
  // signature, and at the end as a key that cannot sign.
  const auto otherKey = shell_test::ReadKey(std::string(ZEV_TEST_SOURCE_DIR) + "/testbed/keys/authserver.pub.der");
  EXPECT_FALSE(FileManifest::Verify(text, otherKey)) << "another key";

  std::vector<std::string> altered;
  std::string t = text;
  // The first line, "ZEV manifest 1" and its newline, takes 15 characters, so index 20 is the
  // sixth digit of the first entry's digest. Choosing between a and b makes sure the character
  // really changes.
  t[20] = t[20] == 'a' ? 'b' : 'a';  // a digest digit
  altered.push_back(t);
  t = text;
  t.replace(t.find("ZEVauth"), 7, "ZEVAUTH");  // the name, even in letter case only
  altered.push_back(t);
  altered.push_back(text.substr(0, text.find("signature")));          // no signature
  altered.push_back(text + "ffff 1 extra.dll\n");                     // a line after the signature
  altered.push_back("junk\n" + text);
  // Three characters go and a newline comes back, so the line still ends properly and the
  // signature itself is what is too short.
  altered.push_back(text.substr(0, text.size() - 3) + "\n");          // a cut signature
  altered.push_back("");
  for (const std::string& a : altered) EXPECT_FALSE(FileManifest::Verify(a, shell::ManifestPublicKey())) << a;

  // Sign reports failure as an empty text, which Verify refuses as well, as the last altered text
  // above shows.
  EXPECT_EQ(SignedManifest({EntryFor("..\\evil.dll", "x")}), "") << "unsafe names are never signed";
  EXPECT_EQ(FileManifest::Sign({EntryFor("a", "x")}, otherKey), "") << "a public key cannot sign";
}

class ShellManifestFiles : public shell_test::ShellTestHome {};

TEST_F(ShellManifestFiles, FilesAreCheckedAgainstTheShellFoldersManifest) {
  home_.write("shell/Data/Pic.gif", "picture bytes");
  home_.write("shell/other.txt", "other");
  shell::ManifestEntry pic = EntryFor("data\\pic.gif", "picture bytes");
  EXPECT_EQ(shell::Sha256::Hex(pic.digest), Sha256sum(inShell("Data/Pic.gif"))) << "digest agrees with sha256sum";

  // The same call is repeated while manifest.sig and the file change under it. Each answer must
  // reflect the disk at that moment, so a result or manifest kept from an earlier call would fail
  // here.
  EXPECT_EQ(shell::CheckShellFile("Data\\Pic.gif"), ManifestCheck::kNoManifest);
  home_.write("shell/manifest.sig", SignedManifest({pic}));
  EXPECT_EQ(shell::CheckShellFile("Data\\Pic.gif"), ManifestCheck::kMatches);
  EXPECT_EQ(shell::CheckShellFile("other.txt"), ManifestCheck::kNotListed);
  home_.write("shell/Data/Pic.gif", "picture bytes!");
  EXPECT_EQ(shell::CheckShellFile("Data\\Pic.gif"), ManifestCheck::kMismatch);
  // A manifest that does not verify counts as no manifest at all, not as one that lacks the file.
  home_.write("shell/manifest.sig", "ZEV manifest 1\n");
  EXPECT_EQ(shell::CheckShellFile("Data\\Pic.gif"), ManifestCheck::kNoManifest) << "unsigned";
}

TEST_F(ShellManifestFiles, LibrariesLoadOnlyFromTheShellFolderAndOnlyWhenListed) {
  namespace fs = std::filesystem;
  const std::string probe = ZEV_TEST_PROBE_MODULE;
  fs::copy_file(probe, inShell("Probe.so"));
  const std::string bytes = testing_support::readFile(probe);

  std::string why;
  // The caller asks for Probe.dll while the folder holds Probe.so: the loader maps the library
  // name to the platform's extension, and the manifest lists the file under that mapped name.
  EXPECT_EQ(shell::LoadVerifiedModule("Probe.dll", &why), nullptr);
  EXPECT_EQ(why, "no signed manifest");

  home_.write("shell/manifest.sig", SignedManifest({EntryFor("Probe.so", bytes)}));
  plat::HMODULE module = shell::LoadVerifiedModule("PROBE.DLL", &why);
  ASSERT_NE(module, nullptr) << why;
  // Each successful load is released again, so this test holds no mapping of Probe.so when the
  // file is overwritten further down.
  EXPECT_TRUE(plat::freeModule(module));
  module = shell::LoadVerifiedModule(inShell("probe.so"), &why);
  ASSERT_NE(module, nullptr) << "a full path inside the shell folder: " << why;
  EXPECT_TRUE(plat::freeModule(module));

  EXPECT_EQ(shell::LoadVerifiedModule(probe, &why), nullptr) << "the same bytes outside the shell folder";
  EXPECT_EQ(why, "outside the shell folder");
  EXPECT_EQ(shell::LoadVerifiedModule(inShell("sub/../Probe.so"), &why), nullptr);

  // One zero byte after the end of a shared library does not stop the system from loading it, so
  // the refusal has to come from the comparison with the manifest.
  home_.write("shell/Probe.so", bytes + std::string(1, '\0'));
  EXPECT_EQ(shell::LoadVerifiedModule("Probe.dll", &why), nullptr) << "a changed file";
  EXPECT_EQ(why, "differs from the manifest");
  EXPECT_EQ(shell::LoadVerifiedModule("Missing.dll", &why), nullptr);
}

}  // namespace
