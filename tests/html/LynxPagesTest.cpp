// Real pages: the help files of Debian's lynx-common parse without error, the
// same way every time, and their dumps match the goldens of that package
// version (two small pages in full, every page as a fingerprint line).
#include <gtest/gtest.h>
#include <zlib.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "Golden.h"
#include "TestOwner.h"
#include "html/DocumentDump.h"
#include "html/DocumentImageElement.h"
#include "html/DocumentTextElement.h"

namespace html::test {
namespace {

const std::string kHelp = "/usr/share/doc/lynx-common/lynx_help";
const std::string kGoldens = std::string(ZEV_HTML_TEST_DIR) + "/lynx/";

std::string Gunzip(const std::string& path) {
  std::string out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return out;
  char buffer[65536];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  gzclose(f);
  return out;
}

// Page files relative to the help folder, sorted.
std::vector<std::string> HelpPages() {
  std::vector<std::string> pages;
  for (const std::string sub : {"", "keystrokes/"}) {
    if (DIR* dir = opendir((kHelp + "/" + sub).c_str())) {
      while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n.size() > 8 && n.substr(n.size() - 8) == ".html.gz") pages.push_back(sub + n);
      }
      closedir(dir);
    }
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

std::string Parse(const std::string& page, const std::string& name) {
  TestOwner owner("HTTP://localhost/lynx_help/" + name);
  owner.Parse(page);
  return DumpDocument(owner.Document());
}

// The package version from the first line of its Debian changelog, so that
// goldens stay tied to the pages they were made from.
std::string PackageVersion() {
  std::string log = Gunzip("/usr/share/doc/lynx-common/changelog.Debian.gz");
  size_t open = log.find('('), close = log.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open || close - open > 64) return "unknown";
  return log.substr(open + 1, close - open - 1);
}

uint32_t Fnv1a(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

TEST(LynxPagesTest, HelpPagesParseTheSameWayEveryTime) {
  std::vector<std::string> pages = HelpPages();
  if (pages.empty()) GTEST_SKIP() << "lynx-common is not installed (scripts/install-deps)";
  const std::string goldens = kGoldens + PackageVersion() + "/";
  ::mkdir(goldens.c_str(), 0755);
  std::string fingerprints;
  for (const std::string& name : pages) {
    SCOPED_TRACE(name);
    std::string page = Gunzip(kHelp + "/" + name);
    ASSERT_FALSE(page.empty());
    std::string dump = Parse(page, name);
    EXPECT_EQ(Parse(page, name), dump);

    TestOwner owner("HTTP://localhost/lynx_help/" + name);
    owner.Parse(page);
    size_t texts = 0, images = 0, linked = 0;
    for (auto& e : owner.Document().elements) {
      if (auto* t = dynamic_cast<DocumentTextElement*>(e.get())) {
        ++texts;
        EXPECT_GE(owner.Document().styles.IndexOf(t->GetStyle()), 0);
        if (t->GetLink()) ++linked;
      }
      if (dynamic_cast<DocumentImageElement*>(e.get())) ++images;
    }
    EXPECT_GT(texts, 0u);
    char line[256];
    std::snprintf(line, sizeof line, "%s elements=%zu texts=%zu linked=%zu images=%zu links=%zu styles=%zu dump=%08X\n",
                  name.c_str(), owner.Document().elements.size(), texts, linked, images,
                  owner.Document().links.size(), owner.Document().styles.All().size(), Fnv1a(dump));
    fingerprints += line;
    if (name == "about_lynx.html.gz" || name == "lynx_help_main.html.gz")
      ExpectGolden(goldens + name.substr(0, name.size() - 8) + ".dump", dump);
  }
  ExpectGolden(goldens + "fingerprints.txt", fingerprints);
}

}  // namespace
}  // namespace html::test
