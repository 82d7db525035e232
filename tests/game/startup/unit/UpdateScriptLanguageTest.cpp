/*
 * Runs small update scripts through the fixture and checks the code each run returns, the updates
 * left pending and the files touched. A script is put together from a header section, whose body
 * holds either one command or a numbered list of gotos, and from the named sections those gotos
 * lead to. Tests of a single script call run and then look at the queue or the folder; the
 * table-driven tests call runFresh for each row, so that the pending updates of one row do not
 * count in the next. Files that matter to a script are written to the fixture's folder before the
 * run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "duvo/core/xErrorCodes.h"
#include "support/ScriptFixture.h"

namespace {

using Paths = std::vector<std::string>;

class UpdateScriptLanguage : public ScriptFixture {};

TEST_F(UpdateScriptLanguage, AListRunsItsSectionsInOrderEachToItsEnd) {
  // Lists nest: First passes through Inner before entry 2 starts, and Third is itself a list whose
  // Fourth and Fifth both run.
  const std::string text = withHeader(
      "1 Goto=First\r\n2 Goto=Second\r\n3 Goto=Third\r\n",
      "[First]\r\nCommand=goto\r\nGoto=Inner\r\n" + update("Inner", "a.srf") + update("Second", "b.srf") +
          "[Third]\r\n1 Goto=Fourth\r\n2 Goto=Fifth\r\n" + update("Fourth", "c.srf") + update("Fifth", "d.srf"));
  ASSERT_EQ(run(text), 0);
  EXPECT_EQ(queued(), (Paths{"a.srf", "b.srf", "c.srf", "d.srf"}));
}

TEST_F(UpdateScriptLanguage, StopEndsTheWholeScript) {
  // The stop is met in the second entry but ends the list that led there too, so Third is not
  // reached. What was queued before it stays, and the run still returns 0.
  const std::string text =
      withHeader("1 Goto=First\r\n2 Goto=Second\r\n3 Goto=Third\r\n",
                 update("First", "a.srf") + "[Second]\r\nCommand=stop\r\n" + update("Third", "c.srf"));
  ASSERT_EQ(run(text), 0);
  EXPECT_EQ(queued(), Paths{"a.srf"});
}

TEST_F(UpdateScriptLanguage, GroupsAreOrderedByPriorityKeepingTheScriptsOrder) {
  // A has priority 2, B 0, C 1 and D 0. Lower numbers go first, which gives B, D, C, A; B stays
  // ahead of D because the script reached it first, so the ordering has to be stable.
  const std::string text = withHeader("1 Goto=A\r\n2 Goto=B\r\n3 Goto=C\r\n4 Goto=D\r\n",
                                      update("A", "two.srf", 2) + update("B", "zero.srf", 0) +
                                          update("C", "one.srf", 1) + update("D", "zero-too.srf", 0));
  ASSERT_EQ(run(text), 0);
  EXPECT_EQ(queued(), (Paths{"zero.srf", "zero-too.srf", "one.srf", "two.srf"}));
}

TEST_F(UpdateScriptLanguage, AnUpdateRecordsItsPathsAndKeys) {
  std::string text = withHeader("Command=update dont_check_version\r\nClient Path=Srf:Words.srf\r\n"
                                "Version=1.0.1\r\nGroup Priority=3\r\nMandatory=f\r\nFile Size Bytes=1234\r\n",
                                "");
  ASSERT_EQ(run(text), 0);
  ASSERT_EQ(script.GetPending().size(), 1u);
  const UpdateRecord& r = script.GetPending().front();
  EXPECT_EQ(r.clientPath, "Srf:Words.srf");
  EXPECT_EQ(std::string(r.localPath.path), folder.file("Srf/Words.srf"));
  EXPECT_EQ(std::string(r.downloadPath.path), folder.file("Srf/Words.srf.upd"));
  // The remote path keeps the colon of the client path, while the two local paths turn it into a
  // folder separator. v101 is the folder that stands for version 1.0.1.
  EXPECT_STREQ(r.remotePath.path, "zantor/v101/Srf:Words.srf");
  EXPECT_EQ(r.priority, 3);
  EXPECT_FALSE(r.mandatory);
  EXPECT_FALSE(r.checkVersion);
  EXPECT_EQ(r.size, 1234);
}

// The first character decides: t, T, 1 yes; f, F, 0 no; anything else is
// outside the format.
TEST_F(UpdateScriptLanguage, MandatoryFlags) {
  struct Case {
    const char* value;
    int16_t code;
    bool mandatory;
  };
  const Case cases[] = {{"T", 0, true},    {"true", 0, true},  {"1", 0, true},  {"f", 0, false},
                        {"False", 0, false}, {"0", 0, false}, {"yes", ERR_UPDATE, false}, {"", ERR_UPDATE, false}};
  for (const Case& c : cases) {
    const FreshRun r = runFresh(withHeader("1 Goto=U\r\n", update("U", "a.srf", 0, c.value)));
    EXPECT_EQ(r.code, c.code) << c.value;
    // A refused value leaves no record to look at, so the mandatory column has no meaning in the
    // two ERR_UPDATE rows.
    if (r.code == 0) {
      ASSERT_EQ(r.pending.size(), 1u);
      EXPECT_EQ(r.pending.front().mandatory, c.mandatory) << c.value;
    }
  }
}

TEST_F(UpdateScriptLanguage, FileConditions) {
  // old.srf lies below the 1.0.1 most rows compare with and new.srf equals it, while plain.srf is
  // written without a version. absent.txt and missing.srf must not be created here, since their
  // rows depend on the file not being there.
  writeSrf("old.srf", "1.0.0");
  writeSrf("new.srf", "1.0.1");
  writeSrf("plain.srf", "");
  folder.write("present.txt", "x");
  struct Case {
    std::string command, path, version;
    bool queued;
  };
  // LessThan is strict: new.srf at 1.0.1 does not meet it against 1.0.1. A missing file does not
  // meet it even against 9.0.0, so it does not count as the oldest version. The row in mixed case
  // shows that command words match whatever their case.
  const Case cases[] = {
      {"if client_path Exists x update", "present.txt", "1.0.1", true},
      {"if client_path Exists x update", "absent.txt", "1.0.1", false},
      {"if client_path DoesNotExist x update", "absent.txt", "1.0.1", true},
      {"IF CLIENT_PATH exists x UPDATE", "present.txt", "1.0.1", true},
      {"if client_path LessThan version x update", "old.srf", "1.0.1", true},
      {"if client_path LessThan version x update", "new.srf", "1.0.1", false},
      {"if client_path EqualTo version x update", "new.srf", "1.0.1", true},
      {"if client_path GreaterThanOrEqualTo version x update", "new.srf", "1.0.0", true},
      {"if client_path NotEqualTo version x update", "plain.srf", "0.0.0", false},
      {"if client_path LessThan version x update", "missing.srf", "9.0.0", false},
  };
  for (const Case& c : cases) {
    // With dont_check_version the update's own version check stays out of the result; a text file
    // such as present.txt could otherwise end in ERR_FILE_VERSION, as in ScriptErrors. The version
    // table lists all four versions the rows use, because a version without a folder is an error
    // by itself.
    const FreshRun r = runFresh(
        withHeader("Command=" + c.command + " dont_check_version\r\nClient Path=" + c.path + "\r\nVersion=" +
                       c.version + "\r\nGroup Priority=0\r\nMandatory=0\r\n",
                   "", "1.0.1=v101\r\n1.0.0=v100\r\n0.0.0=v0\r\n9.0.0=v9\r\n"));
    // A condition that is not met is no error: the command is passed over and the run ends with 0.
    EXPECT_EQ(r.code, 0) << c.command << " " << c.path;
    EXPECT_EQ(r.pending.size(), c.queued ? 1u : 0u) << c.command << " " << c.path;
  }
}

TEST_F(UpdateScriptLanguage, GameVersionAndPlatformConditions) {
  struct Case {
    std::string command;
    int16_t code;
    bool jumped;
  };
  // The script sees the platform as Windows. Macintosh is a known name that merely does not match,
  // while Linux is outside the grammar and ends the run. LessThan is a valid word for versions but
  // is refused for a platform.
  const Case cases[] = {
      {"if platform EqualTo Windows x goto", 0, true},
      {"if platform NotEqualTo Windows x goto", 0, false},
      {"if platform EqualTo Macintosh x goto", 0, false},
      {"if platform NotEqualTo Macintosh x goto", 0, true},
      {"if platform EqualTo Linux x goto", ERR_UPDATE, false},
      {"if platform LessThan Windows x goto", ERR_UPDATE, false},
      {"if this GreaterThan version x goto", 0, false},  // the default game version is 0.0.0.0
      {"if this LessThan version x goto", 0, true},
      {"if this LessThan versions x goto", ERR_UPDATE, false},
      {"if this Below version x goto", ERR_UPDATE, false},
      {"if someone Exists x goto", ERR_UPDATE, false},
      {"if platform EqualTo Windows x jump", ERR_UPDATE, false},
  };
  for (const Case& c : cases) {
    // The jump shows through its target: jumped.srf is pending only if the goto was carried out.
    const FreshRun r = runFresh(withHeader("Command=" + c.command + "\r\nGoto=Target\r\nVersion=1.0.0\r\n",
                                           update("Target", "jumped.srf")));
    EXPECT_EQ(r.code, c.code) << c.command;
    EXPECT_EQ(r.pending.size(), c.jumped ? 1u : 0u) << c.command;
  }
}

// Every word outside the grammar, every missing key and every missing or
// empty section ends the start with 29.
TEST_F(UpdateScriptLanguage, ScriptErrors) {
  struct Case {
    const char* what;
    std::string text;
    int16_t code;
  };
  // A valid section, so that the "wrong format" row fails for its four-part Script Version and not
  // for what follows it.
  const std::string ok = update("U", "a.srf");
  // The two notes.txt rows differ only in dont_check_version: with the check the run ends in
  // ERR_FILE_VERSION, without it in 0.
  const Case cases[] = {
      {"wrong show", "[Update Script]\r\nScript Version=1.0.0\r\nShow ID=ABC\r\nCommand=delete\r\nClient Path=a\r\n",
       ERR_UPDATE},
      {"wrong format", "[Update Script]\r\nScript Version=1.0.0.0\r\nShow ID=ZNT\r\n1 Goto=U\r\n" + ok, ERR_UPDATE},
      {"set variable", withHeader("Command=set variable\r\nVariable=a\r\nValue=b\r\n", ""), ERR_UPDATE},
      {"set", withHeader("Command=set\r\n", ""), ERR_UPDATE},
      {"unknown word", withHeader("Command=download\r\n", ""), ERR_UPDATE},
      {"empty command", withHeader("Command=\r\n", ""), ERR_UPDATE},
      {"empty body", withHeader("", ""), ERR_UPDATE},
      {"missing section", withHeader("1 Goto=Nowhere\r\n", ""), ERR_UPDATE},
      {"goto without key", withHeader("Command=goto\r\n", ""), ERR_UPDATE},
      {"update without priority",
       withHeader("Command=update\r\nClient Path=a.srf\r\nVersion=1.0.1\r\nMandatory=T\r\n", ""), ERR_UPDATE},
      {"unknown version folder", withHeader("1 Goto=U\r\n", update("U", "a.srf", 0, "T", "update", "2.0.0")),
       ERR_UPDATE},
      {"negative priority", withHeader("1 Goto=U\r\n", update("U", "a.srf", -1)), ERR_UPDATE},
      {"version of a text file", withHeader("1 Goto=U\r\n", update("U", "notes.txt")), ERR_FILE_VERSION},
      {"text file unchecked", withHeader("1 Goto=U\r\n", update("U", "notes.txt", 0, "T", "update dont_check_version")),
       0},
      {"rename without new path", withHeader("Command=rename\r\nOld Path=a\r\n", ""), ERR_UPDATE},
  };
  for (const Case& c : cases) EXPECT_EQ(runFresh(c.text).code, c.code) << c.what;
}

TEST_F(UpdateScriptLanguage, AWrongShowIdStopsBeforeAnyCommand) {
  folder.write("keep.txt", "x");
  const std::string text =
      "[Update Script]\r\nScript Version=1.0.0\r\nShow ID=XYZ\r\nCommand=delete\r\nClient Path=keep.txt\r\n";
  EXPECT_EQ(run(text), ERR_UPDATE);
  // The return code alone would not show whether the delete ran before the ID was refused.
  EXPECT_TRUE(std::filesystem::exists(folder.file("keep.txt")));
}

// Names that lead out of the program's folder, and version folders that
// would change the request line, are refused before anything is touched.
TEST_F(UpdateScriptLanguage, NamesThatEscapeTheFolderAreRefused) {
  IoTestFolder outside("update-script-outside");
  outside.write("victim.txt", "precious");
  // Climbs one level out of the program's folder and down into `outside`, so the folder name here
  // has to stay the same as the one given to IoTestFolder.
  const std::string up = "..:update-script-outside:victim.txt";
  struct Case {
    const char* what;
    std::string text;
  };
  // Looking is refused like touching: the "exists test" row changes no file, yet its path is held
  // to the same rule. The last two rows have a good client path and fail on the folder given for
  // 1.0.1.
  const Case cases[] = {
      {"delete", withHeader("Command=delete\r\nClient Path=" + up + "\r\n", "")},
      {"rename from", withHeader("Command=rename\r\nOld Path=" + up + "\r\nNew Path=mine.txt\r\n", "")},
      {"rename to", withHeader("Command=rename\r\nOld Path=mine.txt\r\nNew Path=" + up + "\r\n", "")},
      {"update", withHeader("1 Goto=U\r\n", update("U", "..:..:x.srf"))},
      {"leading separator", withHeader("Command=delete\r\nClient Path=:etc:x\r\n", "")},
      {"empty component", withHeader("Command=delete\r\nClient Path=Srf::x\r\n", "")},
      {"exists test", withHeader("Command=if client_path Exists x stop\r\nClient Path=" + up + "\r\n", "")},
      {"blank in folder", withHeader("1 Goto=U\r\n", update("U", "a.srf"), "1.0.1=v1 HTTP/1.0\r\n")},
      {"control in folder", withHeader("1 Goto=U\r\n", update("U", "a.srf"), "1.0.1=v1\x01x\r\n")},
  };
  // The "rename to" row needs its source in place, or it could fail for a missing file and not for
  // where it leads.
  folder.write("mine.txt", "mine");
  for (const Case& c : cases) {
    const FreshRun r = runFresh(c.text);
    EXPECT_EQ(r.code, ERR_UPDATE) << c.what;
    EXPECT_TRUE(r.pending.empty()) << c.what;
  }
  EXPECT_EQ(outside.read("victim.txt"), "precious");
  EXPECT_EQ(folder.read("mine.txt"), "mine");
}

// A section that runs itself again, through gotos or lists, would recurse
// without end; so would a script that expands beyond any real one.
TEST_F(UpdateScriptLanguage, CyclesAndRunawayExpansionsAreRefused) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Ten sections of ten list entries each, eight levels deep, none stopping.
  std::string expansion;
  // N8 lists N7 ten times, N7 lists N6 ten times, and so on down to N0, which would run 10^8 =
  // 100,000,000 times. No section leads back to itself, so this has to be refused for its size and
  // not as a cycle.
  for (int level = 0; level <= 8; ++level) {
    expansion += "[N" + std::to_string(level) + "]\r\n";
    if (level == 0) {
      // The platform is not Macintosh, so this stop is never taken and cannot end the expansion
      // early.
      expansion += "Command=if platform EqualTo Macintosh x stop\r\n";
    } else {
      for (int n = 1; n <= 10; ++n) expansion += std::to_string(n) + " Goto=N" + std::to_string(level - 1) + "\r\n";
    }
  }
  const Case cases[] = {
      {"self goto", withHeader("1 Goto=A\r\n", "[A]\r\nCommand=goto\r\nGoto=a\r\n")},
      {"two-step cycle", withHeader("1 Goto=A\r\n", "[A]\r\nCommand=goto\r\nGoto=B\r\n[B]\r\nCommand=goto\r\nGoto=A\r\n")},
      {"list holding itself", withHeader("1 Goto=A\r\n", "[A]\r\n1 Goto=Update Script\r\n")},
      {"expansion", withHeader("1 Goto=N8\r\n", expansion)},
  };
  for (const Case& c : cases) EXPECT_EQ(runFresh(c.text).code, ERR_UPDATE) << c.what;
  // The same section run twice one after the other is no cycle.
  ASSERT_EQ(run(withHeader("1 Goto=U\r\n2 Goto=U\r\n", update("U", "a.srf"))), 0);
  // Both passes queue their update; equal entries are not merged.
  EXPECT_EQ(queued(), (Paths{"a.srf", "a.srf"}));
}

// The script runs at every start: what a first start deleted or renamed is
// gone or in place at the second, and that is no failure.
TEST_F(UpdateScriptLanguage, DeleteAndRenameAtEveryStart) {
  folder.write("old.txt", "old");
  folder.write("stale.txt", "stale");
  const std::string text = withHeader("1 Goto=D\r\n2 Goto=R\r\n",
                                      "[D]\r\nCommand=delete\r\nClient Path=stale.txt\r\n"
                                      "[R]\r\nCommand=rename\r\nOld Path=old.txt\r\nNew Path=new.txt\r\n");
  ASSERT_EQ(run(text), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.file("stale.txt")));
  EXPECT_EQ(folder.read("new.txt"), "old");
  // Now stale.txt is gone and old.txt has already become new.txt, so neither command finds its
  // file, and both must still count as done.
  ASSERT_EQ(run(text), 0) << "second start";
  EXPECT_EQ(folder.read("new.txt"), "old");
  folder.write("old.txt", "again");
  ASSERT_EQ(run(text), 0) << "both present: the rename fails, the new file stays";
  EXPECT_EQ(folder.read("new.txt"), "old");
  // An old file that cannot move where no new one is: a real failure.
  const std::string lost = withHeader("Command=rename\r\nOld Path=old.txt\r\nNew Path=no-such-folder:new.txt\r\n", "");
  // Here new.txt is in a folder that does not exist, so nothing at the target can excuse the
  // failed rename as the earlier runs did.
  EXPECT_EQ(run(lost), ERR_UPDATE);
}

}  // namespace
