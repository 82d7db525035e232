/*
 * Fills the resource manager from fixed tables of fonts, SRF files and the numbered resources
 * inside them. RegisterResourceFiles adds the files first, under their bare names, then looks up
 * each resource's file by that name and passes the result as the parent. A file name in the
 * picture and sound tables therefore has to match the last part of a path in kSrfPaths.
 */
#include "duvo/media/ResourceFileList.h"

#include <cstring>
#include <initializer_list>

#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfManager.h"

namespace {

// The bound is written by hand, so a new path needs a larger one. A bound left too large would add
// null pointers, which bareName would hand to strrchr.
constexpr const char* kSrfPaths[51] = {
    "Srf\\ChatBox.srf",    "Srf\\Players.srf",   "Srf\\Choose.srf",    "Srf\\Instruc2.srf",  "Srf\\Wait.srf",
    "Srf\\CompTxt.srf",    "Srf\\VoteRnd.srf",   "Srf\\CatScrn.srf",   "Srf\\CPanel.srf",    "Srf\\ZantBet.srf",
    "Srf\\Timer.srf",      "Srf\\Tile.srf",      "Srf\\FaceOff.srf",   "Srf\\StandBy.srf",   "Srf\\FaceInt.srf",
    "Srf\\FaceIns.srf",    "Srf\\CatAniml.srf",  "Srf\\CatCeleb.srf",  "Srf\\CatCurnt.srf",  "Srf\\CatFood.srf",
    "Srf\\CatGen.srf",     "Srf\\CatGeog.srf",   "Srf\\CatHist.srf",   "Srf\\CatMovie.srf",  "Srf\\CatMusi.srf",
    "Srf\\CatPol.srf",     "Srf\\CatSci.srf",    "Srf\\CatSport.srf",  "Srf\\CatTV.srf",     "Srf\\FOVote.srf",
    "Music\\MComp.srf",    "Music\\MDefault.srf", "Music\\MFoRules.srf", "Music\\MFoRnd1.srf", "Music\\MFoRnd2.srf",
    "Music\\MFoRnd3.srf",  "Music\\MFoSum.srf",  "Music\\MVote.srf",   "Sfx\\Sfx.srf",       "Voice\\VComp.srf",
    "Voice\\VFoIntro.srf", "Voice\\VFoRules.srf", "Voice\\VFoSum.srf",  "Voice\\VVote.srf",   "Voice\\VWait.srf",
    "Voice\\VChoose.srf",  "Voice\\VInst.srf",   "Voice\\VCat.srf",    "Voice\\Numbers.srf", "Filter\\Filter.srf",
    "Srf\\Pause.srf",
};

struct Picture {
  const char* file;
  int id;
};

// Ids are unique only within a resource type: 3000 is the picture of FaceOff.srf and also a sound
// of MComp.srf.
constexpr Picture kPictures[31] = {
    {"ChatBox.srf", 10000}, {"Players.srf", 11000}, {"Choose.srf", 6000},   {"Instruc2.srf", 1210},
    {"Wait.srf", 23000},    {"CompTxt.srf", 24100}, {"VoteRnd.srf", 25000}, {"CatScrn.srf", 26000},
    {"CPanel.srf", 1000},   {"ZantBet.srf", 24300}, {"Timer.srf", 24200},   {"Tile.srf", 7140},
    {"FaceOff.srf", 3000},  {"StandBy.srf", 1100},  {"FaceInt.srf", 1290},  {"FaceIns.srf", 1300},
    {"CatAniml.srf", 7010}, {"CatCeleb.srf", 7020}, {"CatCurnt.srf", 7030}, {"CatFood.srf", 7040},
    {"CatGen.srf", 7050},   {"CatGeog.srf", 7060},  {"CatHist.srf", 7070},  {"CatMovie.srf", 7080},
    {"CatMusi.srf", 7090},  {"CatPol.srf", 7100},   {"CatSci.srf", 7110},   {"CatSport.srf", 7120},
    {"CatTV.srf", 7130},    {"FOVote.srf", 9000},   {"Pause.srf", 1400},
};

// Sound ids per file; a pair {a, -b} stands for the run a to b.
struct Sounds {
  const char* file;
  std::initializer_list<int> ids;
};

const Sounds kSounds[] = {
    {"MComp.srf", {3000, 3001, 3002, 3003}},
    {"MDefault.srf", {3100, 3101}},
    {"MFoRules.srf", {3200}},
    {"MFoRnd1.srf", {3210}},
    {"MFoRnd2.srf", {3220}},
    {"MFoRnd3.srf", {3230}},
    {"MFoSum.srf", {3240, 3241, 3242, 3243, 3244}},
    {"MVote.srf", {3300, 3301, 3302, 3303}},
    {"Sfx.srf", {2000, -2014, 2016, -2020}},
    {"VComp.srf", {1201, 1202, 1203}},
    {"VFoIntro.srf", {1229, 1230, 1231}},
    {"VFoRules.srf", {1208, 1209}},
    {"VFoSum.srf", {1210, 1211}},
    {"VVote.srf", {1204, 1205, 1212, 1213, 1214, 1227, 1228, 1232, 1250}},
    {"VWait.srf", {1200}},
    {"VChoose.srf", {1216, 1217, 1221, 1222, 1223, 1224, 1225, 1243, -1248}},
    {"VInst.srf", {1218, 1219, 1220, 1233, -1242, 1249, 1251}},
    {"VCat.srf", {1215}},
    {"Numbers.srf", {1101, -1107}},
};

// Returns a pointer into path, not a copy: "Srf\\ChatBox.srf" gives "ChatBox.srf", and a path
// without a backslash comes back whole.
const char* bareName(const char* path) {
  const char* cut = std::strrchr(path, '\\');
  return cut == nullptr ? path : cut + 1;
}

}  // namespace

void RegisterResourceFiles() {
  SrfManager* manager = SrfManager::Get();
  // Without a manager nothing is registered and the caller gets no sign of it.
  if (manager == nullptr) return;
  manager->AddFontFile("Zant____.ttf", "Fonts\\Zant____.ttf", manager);
  manager->AddFontFile("Zantsb__.ttf", "Fonts\\Zantsb__.ttf", manager);
  for (const char* path : kSrfPaths) manager->AddSrfFile(bareName(path), path, manager);
  for (const Picture& p : kPictures) {
    manager->RegisterId(p.id, cResTypeAnimation, manager->FindSrfFile(p.file));
  }
  for (const Sounds& s : kSounds) {
    int32_t parent = manager->FindSrfFile(s.file);
    int previous = 0;
    // For Sfx.srf, 2000 registers itself, -2014 adds 2001 to 2014, 2016 starts afresh so that 2015
    // stays unregistered, and -2020 adds 2017 to 2020. A negative number needs its start just
    // before it, because previous is 0 at the head of each list.
    for (int id : s.ids) {
      if (id < 0) {
        for (int run = previous + 1; run <= -id; ++run) manager->RegisterId(run, cResTypeSound, parent);
      } else {
        manager->RegisterId(id, cResTypeSound, parent);
      }
      previous = id < 0 ? -id : id;
    }
  }
  // CPanel.srf's picture has the id 1000 too; the type keeps the two apart.
  manager->RegisterId(1000, cResTypexFilterList, manager->FindSrfFile("Filter.srf"));
  // A swap that the last run left half done is finished before any file opens.
  manager->RecoverSwapBackups();
}
