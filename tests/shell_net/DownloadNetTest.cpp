// The download manager against nginx on loopback: out-of-date files fetched
// several at a time, a file found on the second server after the first
// refused it, SZDD files expanded (checked against what went into
// mscompress), dates.ini written, waiters released, the progress driven and
// a file that no server has shown in the error dialog.

#include <gtest/gtest.h>

#include <random>

#include "ShellNetFixture.h"
#include "core/ShellCore.h"
#include "core/ShellIni.h"
#include "core/ZEVdownloadMgr.h"

namespace {

using shell::FileListEntry;
using shell_net::UpdateServer;
using testing_support::readFile;

// Repeatable filler: the same seed gives the same text on every run. Words run from word0 to
// word49, with a line break after roughly one in nine. The loop may overshoot by part of a word,
// so the end is cut to give exactly size bytes.
std::string Text(int seed, size_t size) {
  std::string text;
  std::mt19937 random(seed);
  while (text.size() < size) text += "word" + std::to_string(random() % 50) + (random() % 9 ? " " : "\n");
  return text.substr(0, size);
}

// About one byte in seven can have any value and the others are a, b or c, so the data has repeats
// to compress as well as bytes that text would not hold. One byte is added per round, so nothing
// needs cutting.
std::string Binary(int seed, size_t size) {
  std::string bytes;
  std::mt19937 random(seed);
  while (bytes.size() < size) bytes += static_cast<char>(random() % 7 == 0 ? random() : 'a' + random() % 3);
  return bytes;
}

// Builds one line of the file list. The size is that of the expanded data, not of the compressed
// file on the server: Line("c.txt", "-R", c) gives "c.txt -R 2000 12/01/99 10:30a". Without
// options only one space stands between name and size.
std::string Line(const std::string& name, const std::string& options, const std::string& data) {
  return name + " " + options + (options.empty() ? "" : " ") + std::to_string(data.size()) + " 12/01/99 10:30a";
}

class DownloadNet : public shell_net::ShellNetTest {
 protected:
  // home_.write takes a path relative to the test home, so the home's path and the slash after it
  // are cut off root: with home "/tmp/h", root "/tmp/h/full" becomes "full". The root must
  // therefore lie inside the home. The "zev" folder must match the base given to SetUpdateBase.
  void Publish(const std::string& root, const std::string& remote, const std::string& bytes) {
    home_.write(root.substr(home_.path().size() + 1) + "/zev/" + remote, bytes);
  }
  std::string Compressed(const std::string& data) { return shell_net::Mscompress(home_ / "work", data); }
};

TEST_F(DownloadNet, FetchesExpandsAndInstallsFromTheUpdateServers) {
  const std::string a = Text(1, 30000), b = Binary(2, 50000), plain = Binary(3, 4000), big = Text(4, 700000),
                    c = Text(5, 2000), d = Text(6, 100);
  const std::string partial = Folder("partial"), full = Folder("full");
  // The first server gets only a and c. Every other file has to be refused there before the second
  // server is asked for it.
  Publish(partial, "a.tx_", Compressed(a));
  Publish(partial, "c.tx_", Compressed(c));
  Publish(full, "a.tx_", Compressed(a));
  Publish(full, "c.tx_", Compressed(c));
  Publish(full, "data/b.gi_", Compressed(b));
  Publish(full, "plain.bin", plain);  // published only uncompressed
  Publish(full, "big.da_", Compressed(big));
  Publish(full, "d.tx_", Compressed(d));
  // The second server is slowed down so that its transfers overlap.
  UpdateServer first(Folder("nginx1"), partial), second(Folder("nginx2"), full, "2m");
  home_.makeFolder("shell/Data");

  shell::ShellCore core;  // the awaited-file table
  // The file is awaited as Data\b.gif, listed as Data/b.gif and waited for as data\B.GIF at the
  // end, so the table must match names whatever their case and slashes.
  core.ExpectFile("Data\\b.gif");
  auto updater = MakeUpdater();
  updater->AddUpdateServer(zevauth::ServerAddress::Parse(first.Host()));
  updater->AddUpdateServer(zevauth::ServerAddress::Parse(second.Host()));
  updater->SetUpdateBase("zev");
  // big.dat is queued first, so the smaller files behind it can come in while it is still being
  // sent.
  for (const std::string& line : {Line("big.dat", "", big), Line("a.txt", "", a), Line("Data/b.gif", "-P", b),
                                  Line("plain.bin", "", plain), Line("c.txt", "-R", c), Line("d.txt", "-B", d)})
    updater->QueueFile(FileListEntry(line));
  ASSERT_TRUE(updater->StartDownloads());
  // Installed files, server logs and progress are looked at only after the download thread has
  // ended.
  ASSERT_EQ(updater->DownloadManager()->Wait(120000), plat::WAIT_OBJECT_0 + 1);
  // True although d.txt was never fetched: a background file does not hold up completion.
  EXPECT_TRUE(updater->DownloadsDone());

  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both contents on a failure, up to
  // 700000 bytes each.
  EXPECT_TRUE(readFile(inShell("a.txt")) == a);
  EXPECT_TRUE(readFile(inShell("Data/b.gif")) == b);
  EXPECT_TRUE(readFile(inShell("plain.bin")) == plain);
  EXPECT_TRUE(readFile(inShell("big.dat")) == big);
  EXPECT_TRUE(readFile(inShell("c.txt")) == c);
  EXPECT_FALSE(testing_support::exists(inShell("d.txt"))) << "background files are not fetched";
  // The time stamp kept for the file is the one from its list line.
  EXPECT_EQ(shell::GetFileTimestamp("Data/b.gif"), "12/01/99 10:30a");
  // A new entry with the same size and stamp counts as up to date, so the file would not be
  // fetched again.
  EXPECT_TRUE(FileListEntry(Line("Data/b.gif", "", b)).IsUpToDate());
  // With a wait of 0 this succeeds only if the file was already marked as arrived.
  EXPECT_TRUE(core.WaitForFile("data\\B.GIF", 0)) << "the waiter was released";

  // The request is in lower case with the last letter replaced by an underscore: Data/b.gif is
  // asked for as data/b.gi_.
  EXPECT_EQ(first.CountOf("/zev/data/b.gi_"), 1) << "the first server was asked first";
  EXPECT_EQ(second.CountOf("/zev/data/b.gi_"), 1) << "and the second one after it refused";
  // The compressed name is tried on both servers before the plain name is tried on either, so
  // plain.bin costs four requests, of which only the last succeeds.
  EXPECT_EQ(second.CountOf("/zev/plain.bi_"), 1);
  EXPECT_EQ(first.CountOf("/zev/plain.bin"), 1) << "then the plain name, from the first server again";
  EXPECT_EQ(second.CountOf("/zev/plain.bin"), 1);
  EXPECT_EQ(second.CountOf("/zev/d.tx_") + first.CountOf("/zev/d.tx_"), 0);

  // While the big file trickled in, other files came from the same server.
  shell_net::LoggedRequest bigRequest;
  for (const auto& r : second.Requests())
    if (r.path == "/zev/big.da_") bigRequest = r;
  ASSERT_GT(bigRequest.end, bigRequest.start);
  int during = 0;
  // Two transfers overlap when each starts before the other ends. If the big one ran from 10 to
  // 15, one from 14 to 16 counts and one from 15 to 16 does not. The path test keeps the big
  // request from counting itself.
  for (const auto& r : second.Requests()) during += r.path != bigRequest.path && r.start < bigRequest.end && r.end > bigRequest.start;
  EXPECT_GE(during, 1) << "transfers ran at the same time";

  EXPECT_GE(progress_->PositionUpdates(), 2u) << "the bar moved";
  EXPECT_EQ(progress_->Text(shell::kProgressStatus1), "Login to start game") << "the status line refreshed at the end";
  EXPECT_FALSE(progress_->Shown(shell::kProgressBar));
  EXPECT_TRUE(errors_.shown.empty());
  EXPECT_TRUE(std::filesystem::is_empty(updater->DownloadManager()->TemporaryFolder())) << "no download is left behind";
}

TEST_F(DownloadNet, AFileNoServerHasEndsInTheErrorDialog) {
  SetLimit("DownloadAttempts", 2);
  const std::string root = Folder("root"), a = Text(7, 500);
  Publish(root, "a.tx_", Compressed(a));
  UpdateServer server(Folder("nginx"), root);
  auto updater = MakeUpdater();
  updater->AddUpdateServer(zevauth::ServerAddress::Parse(server.Host()));
  updater->QueueFile(FileListEntry(Line("a.txt", "", a)));
  // Listed but never published, so the server refuses both of its names. The size borrowed from a
  // plays no part.
  updater->QueueFile(FileListEntry(Line("gone.txt", "", a)));
  ASSERT_TRUE(updater->StartDownloads());
  ASSERT_EQ(updater->DownloadManager()->Wait(60000), plat::WAIT_OBJECT_0 + 1);
  // The thread ends normally even so; one failed file is enough to keep the downloads from
  // counting as done.
  EXPECT_FALSE(updater->DownloadsDone());
  EXPECT_TRUE(readFile(inShell("a.txt")) == a) << "the other file is still installed";
  EXPECT_EQ(server.CountOf("/zev/gone.tx_") + server.CountOf("/zev/gone.txt"), 4)
      << "two attempts under each name on the one server";
  // Four refused requests still lead to a single dialog with a single row for the file.
  ASSERT_EQ(errors_.shown.size(), 1u);
  const shell::DownloadErrorContent& dialog = errors_.shown[0];
  EXPECT_EQ(dialog.fileColumn, "File");
  EXPECT_EQ(dialog.errorColumn, "Error");
  ASSERT_EQ(dialog.rows.size(), 1u);
  EXPECT_EQ(dialog.rows[0].second, "Download Error 404");
  // "gone.tx" is the part that gone.tx_ and gone.txt share, so the check holds whichever name the
  // row shows.
  EXPECT_NE(dialog.rows[0].first.find("gone.tx"), std::string::npos);
}

TEST_F(DownloadNet, AServerThatRefusesConnectionsIsSkipped) {
  // With one attempt allowed, the file arrives only if the failed connection to the first server
  // does not use up the try on the second.
  SetLimit("DownloadAttempts", 1);
  const std::string root = Folder("root"), a = Text(8, 5000);
  Publish(root, "a.tx_", Compressed(a));
  UpdateServer server(Folder("nginx"), root);
  auto updater = MakeUpdater();
  // Nothing listens on this port, so the connection itself fails, unlike the earlier tests where a
  // server answers that it lacks the file.
  updater->AddUpdateServer(zevauth::ServerAddress::Parse("127.0.0.1:" + std::to_string(zevtest::FreeLoopbackPort())));
  updater->AddUpdateServer(zevauth::ServerAddress::Parse(server.Host()));
  updater->QueueFile(FileListEntry(Line("a.txt", "", a)));
  ASSERT_TRUE(updater->StartDownloads());
  ASSERT_EQ(updater->DownloadManager()->Wait(60000), plat::WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(updater->DownloadsDone());
  EXPECT_TRUE(readFile(inShell("a.txt")) == a);
}

}  // namespace
