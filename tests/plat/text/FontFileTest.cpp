// Font files registered at run time are found by their family name (name id 1
// of the Windows names), and face names come back as requested for aliases.
#include <gtest/gtest.h>

#include <filesystem>

#include "TextSupport.h"

namespace plat {
namespace {

using test::Canvas;

// Reports the face the mapper really chose, not the one asked for, so a fallback shows up by name.
// The buffer is zeroed, so the result is a valid string even if nothing is written.
std::string faceOf(HDC dc) {
  char name[64] = {};
  getTextFace(dc, sizeof name, name);
  return name;
}

TEST(FontFiles, RegisteredFileIsFoundByWindowsFamilyName) {
  std::string folder = test::binaryDir() + "/test-output/plat_text";
  std::filesystem::create_directories(folder);
  std::string path = folder + "/renamed.ttf";
  std::string source = std::string(test::kLiberation) + "LiberationMono-Regular.ttf";
  // Makes a copy of Liberation Mono under a new family name, so that only the registration below
  // can make that name known.
  test::runPython("rename_family.py", source + " " + path + " Zantest");
  ASSERT_TRUE(std::filesystem::exists(path)) << "rename_family.py made no font";
  EXPECT_EQ(fontFamilyOfFile(path), "Zantest");

  Canvas canvas(8, 8);
  canvas.use(createFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Zantest"));
  EXPECT_EQ(faceOf(canvas.dc), "Liberation Sans") << "unknown before registration";

  ASSERT_EQ(addFontResource(path.c_str()), 1);
  // Asked for in lower case: the match ignores case, and the answer carries the font's own
  // spelling.
  canvas.use(createFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "zantest"));
  EXPECT_EQ(faceOf(canvas.dc), "Zantest");
  int i = 0, m = 0;
  getCharWidth32(canvas.dc, 'i', 'i', &i);
  getCharWidth32(canvas.dc, 'm', 'm', &m);
  EXPECT_EQ(i, m) << "the registered (monospaced) file draws";
  // The name must not be found, so another face answers.
  canvas.use(createFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Typographic Zantest"));
  EXPECT_NE(faceOf(canvas.dc), "Typographic Zantest") << "name id 16 is not the family";

  EXPECT_TRUE(removeFontResource(path.c_str()));
  // The first call took the registration away, so there is nothing left to remove.
  EXPECT_FALSE(removeFontResource(path.c_str()));
  // The same request as before the removal must fall back again, so an earlier match may not
  // linger.
  canvas.use(createFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Zantest"));
  EXPECT_EQ(faceOf(canvas.dc), "Liberation Sans");
}

TEST(FontFiles, RefusesWhatIsNotAFont) {
  EXPECT_EQ(addFontResource("/nonexistent/font.ttf"), 0);
  std::string path = test::binaryDir() + "/test-output/plat_text/not-a-font.ttf";
  // Makes the folder itself, so that this test can run without the one above.
  std::filesystem::create_directories(test::binaryDir() + "/test-output/plat_text");
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("this is not a font", f);
  std::fclose(f);
  EXPECT_EQ(addFontResource(path.c_str()), 0);
  EXPECT_EQ(fontFamilyOfFile(path), "");
}

TEST(FaceTable, AliasesAreReportedUnderTheRequestedName) {
  // Known aliases come back as requested; other names come back as the face that replaces them.
  // "Courier New Bold" is no alias, yet still leads to the monospaced face.
  struct Case {
    const char* requested;
    const char* reported;
    bool monospaced;
  } cases[] = {
      {"Arial", "Arial", false},
      {"Times New Roman", "Times New Roman", false},
      {"Courier New", "Courier New", true},
      {"Courier New Bold", "Liberation Mono", true},
      {"Zant", "Liberation Sans", false},
      {"MS Sans Serif", "Liberation Sans", false},  // the dialogs' face: "Serif" in it names no serif face
      {"MS Serif", "Liberation Serif", false},
      {"Liberation Serif", "Liberation Serif", false},
      {"DejaVu Sans", "DejaVu Sans", false},
  };
  Canvas canvas(8, 8);
  for (const Case& c : cases) {
    canvas.use(createFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, c.requested));
    EXPECT_EQ(faceOf(canvas.dc), c.reported) << c.requested;
    int i = 0, m = 0;
    getCharWidth32(canvas.dc, 'i', 'i', &i);
    getCharWidth32(canvas.dc, 'm', 'm', &m);
    // An alias hides the face behind it, but the widths do not: i and m are equally wide only in a
    // monospaced face.
    EXPECT_EQ(i == m, c.monospaced) << c.requested;
  }
}

}  // namespace
}  // namespace plat
