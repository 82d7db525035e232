// The game's resource files as registered with the manager.
#include <gtest/gtest.h>

#include "duvo/media/ResourceFileList.h"
#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfManager.h"

namespace {

TEST(ResourceFileList, RegistersEveryFileAndResource) {
  SrfManager manager(nullptr);
  // RegisterResourceFiles() takes no argument and reaches this manager through shared state, so
  // the manager must exist and have its room reserved first.
  manager.Reserve();
  RegisterResourceFiles();
  // Entries are laid out in three runs: fonts at 0 and 1, SRF files at 2 to 52, then 127 resources
  // at 53 to 179.
  ASSERT_EQ(manager.GetEntryCount(), 2 + 51 + 127);
  EXPECT_EQ(manager.GetName(0), "Zant____.ttf");
  EXPECT_EQ(manager.GetPath(1), "Fonts\\Zantsb__.ttf");
  EXPECT_EQ(manager.GetType(1), cResTypeFile);
  EXPECT_EQ(manager.GetName(2), "ChatBox.srf");
  EXPECT_EQ(manager.GetPath(52), "Srf\\Pause.srf");
  for (int32_t i = 2; i <= 52; ++i) EXPECT_EQ(manager.GetType(i), cResTypeSrfFile) << i;
  // Ids are unique only within a type: 3000 is a sound in one file and an animation in another. A
  // resource's parent is the index of the file entry that holds it.
  EXPECT_EQ(manager.GetName(manager.GetParent(manager.FindResourceById(3000, cResTypeSound))), "MComp.srf");
  EXPECT_EQ(manager.GetName(manager.GetParent(manager.FindResourceById(3000, cResTypeAnimation))), "FaceOff.srf");
  EXPECT_EQ(manager.GetName(manager.GetParent(manager.FindResourceById(1000, cResTypexFilterList))), "Filter.srf");
  EXPECT_EQ(manager.GetName(manager.GetParent(manager.FindResourceById(1210, cResTypeSound))), "VFoSum.srf");
  EXPECT_EQ(manager.GetName(manager.GetParent(manager.FindResourceById(1246, cResTypeSound))), "VChoose.srf");
  EXPECT_EQ(manager.GetName(manager.GetParent(manager.FindResourceById(1240, cResTypeSound))), "VInst.srf");
  EXPECT_EQ(manager.GetName(manager.GetParent(manager.FindResourceById(2020, cResTypeSound))), "Sfx.srf");
  // An id that was never registered gives -1, not an error.
  EXPECT_EQ(manager.FindResourceById(2015, cResTypeSound), -1);
  int sounds = 0;
  for (int32_t i = manager.FindType(cResTypeSound); i >= 0; i = manager.FindNextOfType(i)) ++sounds;
  EXPECT_EQ(sounds, 95);
  EXPECT_EQ(manager.GetName(53), "<10000>");  // the pictures come first
  EXPECT_EQ(manager.GetType(179), cResTypexFilterList);
  EXPECT_EQ(crectDefaultBounds, xRect(0, 0, 640, 480));
}

}  // namespace
