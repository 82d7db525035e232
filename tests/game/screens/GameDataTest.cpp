// The placeholder game data made in the build: every file and id of the
// resource list loads through the resource manager, the sounds are of the
// kinds and lengths the game expects, the art follows what the screens rely
// on, and the first frame of every picture matches its golden image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "duvo/gfx/DefaultPalette.h"
#include "duvo/gfx/SpriteImage.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/gfx/WinOffscreenCanvas.h"
#include "duvo/gfx/WinScreenCanvas.h"
#include "duvo/media/FourCharTag.h"
#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/xResource.h"
#include "game/net/WordFilter.h"
#include "game/net/WordFilterSrfSource.h"
#include "plat/display.h"
#include "plat/font.h"

namespace {

using screentest::GameData;

// The resource list as the game's file table gives it: each file's path and
// its ids ({a, -b} is the run a..b).
struct ListedFile {
  const char* path;
  // Resource type as text. An id is unique only within its type: 1000 is both the "off4" picture
  // of CPanel.srf and the "Text" resource of Filter.srf, so lookups pass both values.
  const char* type;
  // Stored in the short form that expand() unrolls; code that needs single ids goes through
  // expand() rather than reading this directly. The golden image test is the exception and takes
  // front(), because every "off4" entry holds exactly one plain id.
  std::vector<int> ids;
};
// The tests that walk every resource loop over this table, so a new file or id is covered by
// adding it here and raising the matching total in EveryFileAndIdOfTheResourceListLoads.
const std::vector<ListedFile> kListed = {
    {"Srf/ChatBox.srf", "off4", {10000}},   {"Srf/Players.srf", "off4", {11000}},  {"Srf/Choose.srf", "off4", {6000}},
    {"Srf/Instruc2.srf", "off4", {1210}},   {"Srf/Wait.srf", "off4", {23000}},     {"Srf/CompTxt.srf", "off4", {24100}},
    {"Srf/VoteRnd.srf", "off4", {25000}},   {"Srf/CatScrn.srf", "off4", {26000}},  {"Srf/CPanel.srf", "off4", {1000}},
    {"Srf/ZantBet.srf", "off4", {24300}},   {"Srf/Timer.srf", "off4", {24200}},    {"Srf/Tile.srf", "off4", {7140}},
    {"Srf/FaceOff.srf", "off4", {3000}},    {"Srf/StandBy.srf", "off4", {1100}},   {"Srf/FaceInt.srf", "off4", {1290}},
    {"Srf/FaceIns.srf", "off4", {1300}},    {"Srf/CatAniml.srf", "off4", {7010}},  {"Srf/CatCeleb.srf", "off4", {7020}},
    {"Srf/CatCurnt.srf", "off4", {7030}},   {"Srf/CatFood.srf", "off4", {7040}},   {"Srf/CatGen.srf", "off4", {7050}},
    {"Srf/CatGeog.srf", "off4", {7060}},    {"Srf/CatHist.srf", "off4", {7070}},   {"Srf/CatMovie.srf", "off4", {7080}},
    {"Srf/CatMusi.srf", "off4", {7090}},    {"Srf/CatPol.srf", "off4", {7100}},    {"Srf/CatSci.srf", "off4", {7110}},
    {"Srf/CatSport.srf", "off4", {7120}},   {"Srf/CatTV.srf", "off4", {7130}},     {"Srf/FOVote.srf", "off4", {9000}},
    {"Music/MComp.srf", "Mn01", {3000, 3001, 3002, 3003}},
    {"Music/MDefault.srf", "Mn01", {3100, 3101}},
    {"Music/MFoRules.srf", "Mn01", {3200}},
    {"Music/MFoRnd1.srf", "Mn01", {3210}},
    {"Music/MFoRnd2.srf", "Mn01", {3220}},
    {"Music/MFoRnd3.srf", "Mn01", {3230}},
    {"Music/MFoSum.srf", "Mn01", {3240, 3241, 3242, 3243, 3244}},
    {"Music/MVote.srf", "Mn01", {3300, 3301, 3302, 3303}},
    {"Sfx/Sfx.srf", "Mn01", {2000, -2014, 2016, -2020}},
    {"Voice/VComp.srf", "Mn01", {1201, 1202, 1203}},
    {"Voice/VFoIntro.srf", "Mn01", {1229, 1230, 1231}},
    {"Voice/VFoRules.srf", "Mn01", {1208, 1209}},
    {"Voice/VFoSum.srf", "Mn01", {1210, 1211}},
    {"Voice/VVote.srf", "Mn01", {1204, 1205, 1212, 1213, 1214, 1227, 1228, 1232, 1250}},
    {"Voice/VWait.srf", "Mn01", {1200}},
    {"Voice/VChoose.srf", "Mn01", {1216, 1217, 1221, 1222, 1223, 1224, 1225, 1243, -1248}},
    {"Voice/VInst.srf", "Mn01", {1218, 1219, 1220, 1233, -1242, 1249, 1251}},
    {"Voice/VCat.srf", "Mn01", {1215}},
    {"Voice/Numbers.srf", "Mn01", {1101, -1107}},
    {"Filter/Filter.srf", "Text", {1000}},
    {"Srf/Pause.srf", "off4", {1400}},
};

// Unrolls the run notation: {2000, -2014, 2016, -2020} gives 2000 to 2014 and then 2016 to 2020,
// 20 ids in all. A negative entry continues from the last id already written, so it must never
// come first in a list. An end at or below that last id adds nothing.
std::vector<int> expand(const std::vector<int>& ids) {
  std::vector<int> out;
  for (int id : ids) {
    if (id < 0) {
      for (int k = out.back() + 1; k <= -id; ++k) out.push_back(k);
    } else {
      out.push_back(id);
    }
  }
  return out;
}

// Reads four bytes with the most significant first, whatever the byte order of the host. Each byte
// is widened to uint32_t before its shift, so a top byte of 0x80 or more does not overflow a
// signed int. The caller must make sure that four bytes are there.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Loads a resource through the manager as a screen would; empty when missing.
std::vector<uint8_t> loadThrough(SrfManager& manager, int id, const char* type) {
  EventHandler user(nullptr);
  const int32_t index = manager.FindResourceById(id, type);
  if (index < 0) return {};
  SrfFileTable* table = manager.Open(index, &user);
  void* block = nullptr;
  // xGuard turns a failed load into a nonzero code instead of letting it leave this function, so
  // the Release below runs on both paths and balances the Open.
  const int16_t code = xGuard([&] { block = table->LoadResource(SrfManager::TypeTag(type), id, kSrfAnyFile); });
  manager.Release(index, &user);
  if (code) return {};
  // The block is copied after the table has been released, so this relies on it not belonging to
  // the open table. The copy lets the block be freed here, and callers have nothing to clean up.
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + xResourceSize(block));
  xFreeResource(block);
  return bytes;
}

// A picture loaded through the manager (kept open while the test looks).
class LoadedPicture {
 public:
  LoadedPicture(SrfManager& manager, int id) : manager_(manager), index_(manager.FindResourceById(id, "off4")) {
    SrfFileTable* table = index_ >= 0 ? manager_.Open(index_, &user_) : nullptr;
    // Stays false when the id is unknown or the load fails. The constructor itself doesn't report
    // either case, so a test asks ok() before it trusts the frames.
    ok_ = table && xGuard([&] { sprite_.Load(table, static_cast<int16_t>(id), 0, nullptr); }) == 0;
  }
  ~LoadedPicture() {
    // The sprite is unloaded while its file is still open, and the file is released after that. An
    // index below zero was never opened and so must not be released.
    sprite_.Unload();
    if (index_ >= 0) manager_.Release(index_, &user_);
  }
  bool ok() const { return ok_; }
  SpriteImage& sprite() { return sprite_; }
  xRect Frame(int frame) {
    xRect r;
    sprite_.ItemBounds(&r, static_cast<int16_t>(frame));
    return r;
  }
  // Number of consecutive frames present from this one on. With frames 9, 10 and 11 present and 12
  // missing, Run(9) is 3.
  int Run(int frame) { return sprite_.FrameRunLength(static_cast<int16_t>(frame)); }
  // The sub-item part numbers of a frame.
  std::vector<int> SubItems(int frame) {
    std::vector<int> out;
    // The list pointer may be null, and the loop condition tests it on each pass, so a frame
    // without a list gives an empty vector.
    const SpritePartList* list = sprite_.FramePartList(static_cast<int16_t>(frame), xPoint(), 0);
    for (int i = 0; list && i < list->count; ++i)
      if (list->parts[i].IsSubItem()) out.push_back(list->parts[i].part);
    return out;
  }

 private:
  SrfManager& manager_;
  EventHandler user_{nullptr};
  int32_t index_;
  SpriteImage sprite_;
  bool ok_ = false;
};

// GoogleTest builds a new fixture object for each test, so every test gets its own GameData and
// nothing loaded through its manager carries over to the next.
class PlaceholderData : public ::testing::Test {
 protected:
  GameData data;
};

TEST_F(PlaceholderData, EveryFileAndIdOfTheResourceListLoads) {
  int pictures = 0, sounds = 0, texts = 0;
  for (const ListedFile& f : kListed) {
    // Loading goes by id and type and never uses the path, so the file's presence has to be
    // checked separately.
    EXPECT_TRUE(std::filesystem::exists(screentest::gameData() + "/" + f.path)) << f.path;
    for (int id : expand(f.ids)) {
      const std::vector<uint8_t> bytes = loadThrough(data.Manager(), id, f.type);
      EXPECT_FALSE(bytes.empty()) << f.type << " " << id << " in " << f.path;
      (std::string(f.type) == "off4" ? pictures : std::string(f.type) == "Mn01" ? sounds : texts) += 1;
    }
  }
  // Fixed totals catch an entry dropped from kListed, which the loop alone would not notice. The
  // sound total counts expanded ids: Sfx.srf alone adds 15 + 5 = 20 of the 95.
  EXPECT_EQ(pictures, 31);
  EXPECT_EQ(sounds, 95);
  EXPECT_EQ(texts, 1);
  // 2015 lies in the gap between the runs 2000 to 2014 and 2016 to 2020, so an empty result also
  // shows that the manager does not answer for ids it lacks.
  EXPECT_TRUE(loadThrough(data.Manager(), 2015, "Mn01").empty()) << "2015 belongs to no effect";
  for (const char* font : {"Fonts/Zant____.ttf", "Fonts/Zantsb__.ttf"})
    EXPECT_TRUE(std::filesystem::exists(screentest::gameData() + "/" + font)) << font;
}

TEST_F(PlaceholderData, SoundsAreOfTheKindsTheGamePlays) {
  // Read from the resources' own headers: "XMP" and "TS" carry their sample
  // count, "XIMA" its blocks of 64 samples (22050 Hz).
  for (const ListedFile& f : kListed) {
    const std::string path = f.path;
    if (std::string(f.type) != "Mn01") continue;
    for (int id : expand(f.ids)) {
      const std::vector<uint8_t> s = loadThrough(data.Manager(), id, "Mn01");
      // Stops the test before the header reads below, which reach as far as byte 7.
      ASSERT_GE(s.size(), 12u) << id;
      // Searching backwards from position 0 can only match at the start, which makes this a prefix
      // test.
      if (path.rfind("Music/", 0) == 0) {
        EXPECT_EQ(std::string(s.begin(), s.begin() + 3), "XMP") << id;
        // The count follows at offset 4. More than 2.5 s means more than 55125 samples.
        EXPECT_GT(be32(&s[4]) / 22050.0, 2.5) << "music " << id << " lasts longer than 2.5 s";
      } else if (path.rfind("Voice/", 0) == 0) {
        EXPECT_EQ(std::string(s.begin(), s.begin() + 2), "TS") << id;
        // The tag is two bytes long here, so the count starts at offset 2. The limits below allow
        // between 4410 and 132300 samples.
        const double seconds = be32(&s[2]) / 22050.0;
        EXPECT_GT(seconds, 0.2) << id;
        EXPECT_LT(seconds, 6.0) << id;
      } else {
        EXPECT_EQ(std::string(s.begin(), s.begin() + 4), "XIMA") << id;
        // One second is 22050 / 64 = 344.5 blocks, so 344 blocks pass and 345 fail.
        EXPECT_LE(be32(&s[4]) * 64 / 22050.0, 1.0) << "effect " << id << " is short";
      }
    }
  }
}

TEST_F(PlaceholderData, TheWordFilterAndTheFontsServeTheGame) {
  EventHandler user(nullptr);
  // The filter must know its source before Load asks for text 1000.
  UseResourceManagerForWordFilter(&user);
  ASSERT_EQ(xGuard([] { WordFilter::Load(1000); }), 0);
  EXPECT_GT(WordFilter::EntryCount(), 0u);
  // Checking one word of each outcome means that a filter giving the same answer to everything
  // fails.
  EXPECT_EQ(WordFilter::CheckWord("darn"), 0);
  EXPECT_EQ(WordFilter::CheckWord("hello"), 1);
  // WordFilter is used through static calls, so its entries would otherwise remain for later tests
  // in the same process.
  WordFilter::Clear();
  for (const char* font : {"Zant____.ttf", "Zantsb__.ttf"})
    EXPECT_GT(plat::addFontResource((screentest::gameData() + "/Fonts/" + font).c_str()), 0) << font;
}

// Frames the screens name, picture by picture, in order; each must start a
// run that ends (by a missing frame) before the next one.
const std::map<int, std::vector<int>> kNamedFrames = {
    {10000, {1, 3, 5, 7, 9, 11, 15, 17, 19, 28, 30, 32, 34, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 60, 62, 64, 73,
             75, 77, 79, 81, 83, 87, 89, 91, 100}},
    {11000, {1, 3, 5, 7, 9, 11, 13, 15, 17}},
    {6000, {13, 15, 17, 19, 21, 23, 27, 29, 31, 33, 37, 39, 41, 60, 62, 64, 66, 68, 70, 72, 74, 76, 80, 82, 84, 88,
            90, 96, 98}},
    {1210, {1, 10, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 43}},
    {24100, {1, 10, 17, 24, 31, 33, 40, 51, 62, 75}},
    {25000, {1, 21, 28, 37, 44, 114, 254, 256, 258, 384, 412, 566, 581, 594, 601, 618, 646}},
    {26000, {1, 5, 9, 11, 13, 15, 17, 19, 21}},
    {1000, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41}},
    {24200, {1, 3, 5, 7, 9, 251, 253}},
    {3000, {1, 20, 25, 30, 43, 51, 54, 57, 61, 63, 65, 67, 69, 71, 80, 89, 98, 107, 117, 131, 139, 143, 147, 151,
            155, 170, 191, 202, 218, 220, 222, 224}},
    {1100, {14}},
    {1290, {1, 24}},
    {1300, {1, 21}},
    {9000, {1, 12, 17, 22, 25, 28, 30, 32, 34, 36, 38, 40, 48, 56, 64, 72, 80, 88, 106, 124, 133, 142, 151, 160, 169,
            178, 182, 186, 190, 194, 201, 212}},
    {1400, {1, 4, 7}},
};

TEST_F(PlaceholderData, EveryNamedFrameStartsARunOfItsOwn) {
  // A copy, because the shared table is const and the frames that follow a rule are added below.
  std::map<int, std::vector<int>> named = kNamedFrames;
  // The voting rows, the wait screen's players and the letters, by their rules.
  for (int j = 0; j < 14; ++j) {
    // The row blocks fit around the frames named in the table. The last 5-frame row starts at 44 +
    // 65 = 109, and the next block begins at 114; the 9-frame rows end with 375 and lead to 384.
    // Row 0 repeats frames the table already has.
    for (int f : {44 + 5 * j, 114 + 2 * j, 258 + 9 * j, 384 + 2 * j, 412 + 11 * j, 618 + 2 * j}) named[25000].push_back(f);
  }
  for (int i = 1; i <= 14; ++i) {
    // Gives 5, 8, up to 44, while the next line gives 47, 49, up to 73, just below the fixed frame
    // 75.
    named[23000].push_back(3 * i + 2);
    named[23000].push_back(2 * i + 45);
  }
  for (int f : {1, 75, 81, 89}) named[23000].push_back(f);
  for (int k = 0; k < 26; ++k) {
    const int entry = k < 8 ? 1 + 15 * k : 2 + 15 * k;
    named[24300].push_back(entry);
    named[24300].push_back(entry + 12);
  }
  for (int id : {7010, 7020, 7030, 7040, 7050, 7060, 7070, 7080, 7090, 7100, 7110, 7120, 7130}) named[id] = {1, 25, 49};
  named[7140] = {1};
  for (auto& [id, frames] : named) {
    // The check below compares each frame with its neighbour, so the list must be ascending and
    // free of duplicates. A repeated 44 would demand 44 + run < 44, which can't hold.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    LoadedPicture p(data.Manager(), id);
    ASSERT_TRUE(p.ok()) << id;
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_GE(p.Run(frames[i]), 1) << "picture " << id << " frame " << frames[i];
      // The control panel's volume steps 41-47 are consecutive frames: one run.
      if (id == 1000 && frames[i] == 41) continue;
      // Frame plus run length is the first missing frame, and it must come before the next named
      // one. For frames 1 and 3 the run must be exactly 1, since a run of 2 would reach 3. The
      // last named frame has no upper limit.
      if (i + 1 < frames.size()) {
        EXPECT_LT(frames[i] + p.Run(frames[i]), frames[i + 1]) << "picture " << id << " frame " << frames[i];
      }
    }
  }
  LoadedPicture summary(data.Manager(), 9000);
  EXPECT_EQ(summary.Run(28), 1) << "frame 29 is absent";
  LoadedPicture letters(data.Manager(), 24300);
  for (int k = 0; k < 26; ++k) EXPECT_LE(letters.Run(k < 8 ? 1 + 15 * k : 2 + 15 * k), 11) << char('A' + k);
  LoadedPicture timer(data.Manager(), 24200);
  EXPECT_GE(timer.Run(9), 1) << "the countdown's progress run";
}

TEST_F(PlaceholderData, TextFieldsSitInTheFramesThatShowThem) {
  StyledTextFields fields;
  fields.BuildStyles(0, nullptr, 0);
  // Maps a text field's index to its id, the number under which a frame lists it as a sub-item
  // part.
  auto idOf = [&](int field) { return fields.Field(static_cast<int16_t>(field))->id; };
  LoadedPicture p(data.Manager(), 24100);
  ASSERT_TRUE(p.ok());
  // Passes when every wanted field is among the frame's sub-items, in any order; further sub-items
  // are allowed.
  auto holds = [&](int frame, std::vector<int> wanted) {
    std::vector<int> parts = p.SubItems(frame);
    for (int f : wanted)
      EXPECT_NE(std::find(parts.begin(), parts.end(), idOf(f)), parts.end()) << "field " << f << " in frame " << frame;
  };
  // Each frame of the run is checked, so the fields must be there through the whole animation. An
  // empty run would check nothing here; EveryNamedFrameStartsARunOfItsOwn is what requires at
  // least one frame.
  for (int k = 0; k < p.Run(10); ++k) holds(10 + k, {26, 33});
  holds(31, {21});
  for (int k = 0; k < p.Run(33); ++k) holds(33 + k, {22, 23});
  holds(75, {24});
}

TEST_F(PlaceholderData, GeometryFramesHaveTheShapesTheWidgetsNeed) {
  LoadedPicture chat(data.Manager(), 10000), chooser(data.Manager(), 6000), board(data.Manager(), 11000),
      timer(data.Manager(), 24200), tile(data.Manager(), 7140), composition(data.Manager(), 24100);
  // Sliders are taller than wide, their thumbs smaller; drag handles exist.
  for (auto [slider, thumb] : {std::pair{9, 100}, {54, 100}, {81, 100}}) {
    const xRect area = chat.Frame(slider), t = chat.Frame(thumb);
    EXPECT_GT(area.Height(), area.Width()) << slider;
    // Strictly shorter, so the thumb has room to travel; equal width is allowed.
    EXPECT_LT(t.Height(), area.Height());
    EXPECT_LE(t.Width(), area.Width());
  }
  EXPECT_GT(chooser.Frame(74).Height(), chooser.Frame(74).Width());
  EXPECT_LT(chooser.Frame(76).Height(), chooser.Frame(74).Height());
  for (int f : {15, 60, 87}) EXPECT_GE(chat.Frame(f).Width(), 10) << f;
  for (int f : {1, 7, 13}) EXPECT_GE(board.Frame(f).Width(), 10) << f;
  EXPECT_GE(timer.Frame(9).Width(), 10);
  // An entry's show frame is its text rectangle.
  EXPECT_EQ(composition.Frame(51), composition.Frame(75));
  // The tile covers a 1024 x 768 window in at most 100 tiles.
  const xRect t = tile.Frame(1);
  // Partly visible tiles at the edges count in full, hence the rounding up in floating point. A
  // 128 x 128 tile needs 8 * 6 = 48, while a 64 x 64 one needs 16 * 12 = 192 and would fail.
  const double tiles = std::ceil(1024.0 / t.Width()) * std::ceil(768.0 / t.Height());
  EXPECT_LE(tiles, 100);
  // Category art by window size, centred in the 1024 x 768 area of its layer.
  LoadedPicture art(data.Manager(), 7050);
  EXPECT_EQ(art.Frame(1), xRect(0, 0, 1024, 768));
  // The 800 x 600 art has margins of (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84. The 640 x
  // 480 art below gets 192 and 144 the same way.
  EXPECT_EQ(art.Frame(25), xRect(112, 84, 912, 684));
  EXPECT_EQ(art.Frame(49), xRect(192, 144, 832, 624));
}

// The first frame of each picture, drawn by the game's sprite code, against
// its golden image (tests/game/screens/golden/picture-ID.png).
TEST_F(PlaceholderData, FirstFramesMatchTheirGoldenImages) {
  // Serves only as the palette source for the offscreen canvases created below; nothing is drawn
  // on it.
  WinScreenCanvas palette;
  palette.SetPalette(xDefaultPalette());
  const uint8_t* table = xDefaultPalette();
  // Only the value "1" switches to rewriting the golden images. The variable is tested for null
  // first because a std::string can't be built from a null pointer.
  const bool update = std::getenv("ZEV_UPDATE_GOLDEN") && std::string(std::getenv("ZEV_UPDATE_GOLDEN")) == "1";
  for (const ListedFile& f : kListed) {
    if (std::string(f.type) != "off4") continue;
    const int id = f.ids.front();
    LoadedPicture p(data.Manager(), id);
    ASSERT_TRUE(p.ok()) << id;
    // A picture need not begin at frame 1: the first frame named for 1100 is 14. The search gives
    // up at 1000.
    int first = 1;
    while (!p.sprite().HasItem(static_cast<int16_t>(first)) && first < 1000) ++first;
    const xRect r = p.Frame(first);
    WinOffscreenCanvas canvas;
    canvas.Create(&palette, r.Width(), r.Height());
    // Clears the canvas to index 0, so pixels the sprite leaves untouched are the same in every
    // run.
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) canvas.Row(y)[x] = 0;
    // The canvas is only as large as the frame, so the target starts at the origin and not at the
    // frame's own position.
    const xRect at(0, 0, r.Width(), r.Height());
    p.sprite().Draw(&canvas, &at, static_cast<int16_t>(first), 0, 0);
    std::vector<uint32_t> rgb(static_cast<size_t>(r.Width()) * r.Height());
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) {
        const uint8_t i = canvas.Row(y)[x];
        // The palette holds three bytes per colour, red first, so index 2 reads bytes 6, 7 and 8.
        // The result is 0xRRGGBB with a zero top byte.
        rgb[static_cast<size_t>(y) * r.Width() + x] = uint32_t(table[i * 3]) << 16 | uint32_t(table[i * 3 + 1]) << 8 |
                                                      table[i * 3 + 2];
      }
    const std::string golden = screentest::sourceDir() + "/tests/game/screens/golden/picture-" + std::to_string(id) + ".png";
    // In this mode the image is written into the source tree and the comparison is skipped, so the
    // run says nothing about whether the art is right.
    if (update) {
      ASSERT_TRUE(plat::savePng(golden, rgb.data(), r.Width(), r.Height(), r.Width() * 4));
      continue;
    }
    std::vector<uint32_t> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::loadPng(golden, &expected, &w, &h)) << "missing golden " << golden;
    // Both sizes must match before the pixel loop, which indexes the expected image by the size of
    // the drawn one.
    ASSERT_EQ(w, r.Width()) << id;
    ASSERT_EQ(h, r.Height()) << id;
    int differing = 0;
    // Each true comparison adds one, giving the number of wrong pixels. The mask drops the loaded
    // image's top byte, so 0xFF102030 equals 0x102030.
    for (size_t i = 0; i < rgb.size(); ++i) differing += (expected[i] & 0xFFFFFF) != rgb[i];
    // Leaves the drawn image beside the golden one for comparison by eye. The last four
    // characters, ".png", are cut first, so picture-1000.png gives picture-1000-FAILED.png.
    if (differing)
      plat::savePng(golden.substr(0, golden.size() - 4) + "-FAILED.png", rgb.data(), r.Width(), r.Height(), r.Width() * 4);
    EXPECT_EQ(differing, 0) << "picture " << id << ": see " << golden;
  }
}

}  // namespace
