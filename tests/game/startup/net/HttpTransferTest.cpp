/*
 * Runs HttpTransfer against real servers on the loopback interface and checks both the status
 * messages it sends its parent and the files it leaves on disk. A test registers a server as a
 * service, queues a request, and runs the tree under root until a final status is recorded; the
 * transfer makes progress only in those passes. Status 0 reports a start, 1 a piece, 2 success, 4
 * an error, 5 a timeout and 6 an unknown request. Recorded messages pile up in root, so tests that
 * run several requests clear them in between.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FramedData.h"
#include "duvo/core/xErrorCodes.h"
#include "game/startup/HttpTransfer.h"
#include "support/ContentServer.h"
#include "support/DownloadRig.h"
#include "support/HttpPeers.h"
#include "support/SteppedClock.h"

namespace {

using Statuses = std::vector<int32_t>;
namespace fs = std::filesystem;

// The members are destroyed in reverse order, and TearDown drops the transfer even earlier, while
// its parent, the output folder and the download layers still exist.
class HttpTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    transfer = std::make_unique<HttpTransfer>(&root);
    // A fatal failure in SetUp keeps the test body from running, so no test works with a transfer
    // that failed to initialise.
    ASSERT_EQ(xGuard([&] { transfer->Init("ZNT/1.0"); }), 0);
  }
  void TearDown() override { transfer.reset(); }
  // Looks at every status recorded so far, not just the newest. An old 2 or 4 left in root would
  // therefore end the next run before its request had done anything.
  bool ended() const {
    for (int32_t s : root.statuses())
      if (s >= 2) return true;
    return false;
  }
  // A result of 0 means no error code was raised, not that the download succeeded: a damaged body
  // also gives 0 and shows its failure as status 4. That is why callers check the last status too.
  int16_t run(int limitMs = 20000) { return runTree(root, [&] { return ended(); }, limitMs); }
  xFileSpec target(const std::string& name) const { return xFileSpec(out.file(name).c_str()); }
  // Parameter 3 changes its meaning with the status: -1 at the start, the full size with a piece,
  // the file's path when a download is done, the buffer when a post is done, and the limit after a
  // timeout. Reading it as text is right only after a finished download.
  std::string doneSlotPath() const {
    const Msg* done = root.last(ET_TransferStatus);
    return done ? EventArgs::TextArg(*done, 3) : "";
  }

  DownloadLayers layers;
  IoTestFolder out{"transfer-out"};
  RecordingParent root;
  std::unique_ptr<HttpTransfer> transfer;
};

// A body is written as it came unless it begins with "ZIP ".
TEST_F(HttpTransferTest, PlainAndFramedBodiesFromNginx) {
  httppeers::Nginx nginx("transfer-nginx");
  ASSERT_TRUE(nginx.ready());
  // The tag appears inside the text but not at its start, so the body must be kept as it is.
  const std::string plain = "not framed; ZIP later in the body\n" + noiseData(200000);
  const std::string original = noiseData(300000) + std::string(300000, 'z');
  nginx.put("plain.bin", plain);
  nginx.put("framed.bin", zipFrame(original));
  transfer->AddService("127.0.0.1", nginx.port());

  int32_t request = transfer->GetToFile(target("plain.bin"), "plain.bin", 70000);
  ASSERT_EQ(run(), 0);
  Statuses statuses = root.statuses();
  // The shortest good run is a start, one piece and the end.
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses.front(), 0);
  EXPECT_EQ(statuses.back(), 2);
  const Msg* first = &root.messages.front();
  EXPECT_EQ(EventArgs::TransferRequest(*first), request);
  EXPECT_EQ(first->GetParamLong(3), -1);
  // Parameter 4 is the size of one piece, and the sizes must add up to the whole body with nothing
  // missing or counted twice.
  int64_t pieces = 0;
  for (const Msg& m : root.messages)
    if (EventArgs::TransferStatus(m) == 1) {
      EXPECT_EQ(m.GetParamLong(3), static_cast<int32_t>(plain.size()));
      pieces += m.GetParamLong(4);
    }
  EXPECT_EQ(pieces, static_cast<int64_t>(plain.size()));
  EXPECT_EQ(doneSlotPath(), out.file("plain.bin"));
  EXPECT_EQ(out.read("plain.bin"), plain);
  EXPECT_EQ(transfer->GetTransferCount(), 0);

  root.messages.clear();
  transfer->GetToFile(target("sub/deeper/framed.bin"), "framed.bin", 70000);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(root.statuses().back(), 2);
  EXPECT_EQ(out.read("sub/deeper/framed.bin"), original) << "inflated, into folders made on the way";
}

// One piece of about 10 KB that inflates to 1 MB: the output buffer holds
// 100000 bytes, and the rest must not be lost.
// Only the body's start is looked at for "ZIP ": a body that does not begin
// with it stays plain even where a later piece begins with it. The tag is
// repeated after each of four lead-ins, so a later piece starts with it
// wherever the pieces are cut.
TEST_F(HttpTransferTest, ALaterPieceBeginningWithZipStaysPlain) {
  httppeers::Nginx nginx("transfer-zip-later");
  ASSERT_TRUE(nginx.ready());
  std::string tags;
  for (int i = 0; i < 100000; ++i) tags += "ZIP ";
  // Tags start at the lead's length plus a multiple of four, and lengths 1 to 4 cover all
  // remainders. A piece cut at offset 1001, for example, begins with a tag in the body led by "a",
  // as 1 + 4 * 250 = 1001.
  const std::string leads[] = {"a", "ab", "abc", "abcd"};
  for (const std::string& lead : leads) nginx.put("later" + std::to_string(lead.size()) + ".bin", lead + tags);
  transfer->AddService("127.0.0.1", nginx.port());
  for (const std::string& lead : leads) {
    const std::string name = "later" + std::to_string(lead.size()) + ".bin";
    transfer->GetToFile(target(name), name.c_str(), 70000);
    ASSERT_EQ(run(), 0) << name;
    EXPECT_EQ(root.statuses().back(), 2) << name;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 400 KB each.
    EXPECT_TRUE(out.read(name) == lead + tags) << name << " was not written as it came";
    root.messages.clear();
  }
}

// 1048576 bytes through a buffer of 100000 need at least eleven rounds of output for the same
// input, so inflating must go on until that input is used up.
TEST_F(HttpTransferTest, APieceInflatingFarBeyondTheBufferLosesNothing) {
  httppeers::Nginx nginx("transfer-bomb");
  ASSERT_TRUE(nginx.ready());
  std::string original;
  for (int i = 0; original.size() < (1u << 20); ++i) original += "line " + std::to_string(i % 97) + " of the words list\n";
  original.resize(1u << 20);
  const std::string framed = zipFrame(original);
  // Guards the premise of the test: with a larger body, several receives could hide a loss within
  // one piece.
  ASSERT_LT(framed.size(), 16384u) << "one receive holds the whole body";
  nginx.put("bomb.bin", framed);
  transfer->AddService("127.0.0.1", nginx.port());
  transfer->GetToFile(target("bomb.bin"), "bomb.bin", 70000);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(root.statuses().back(), 2);
  EXPECT_EQ(out.read("bomb.bin").size(), original.size());
  EXPECT_TRUE(out.read("bomb.bin") == original);
}

// A framed body whose inflated data fails its check, or stops short of the
// stream's end, is never kept.
TEST_F(HttpTransferTest, DamagedFramedBodiesLeaveNoFile) {
  httppeers::Nginx nginx("transfer-damaged");
  ASSERT_TRUE(nginx.ready());
  const std::string original = noiseData(50000) + std::string(100000, 'q');
  nginx.put("badcheck.bin", zipFrame(original, true));
  std::string cut = zipFrame(original);
  // The server holds the shortened file as a complete one, so the HTTP transfer itself succeeds
  // and the error has to come from the inflating.
  cut.resize(cut.size() / 2);
  nginx.put("cut.bin", cut);
  transfer->AddService("127.0.0.1", nginx.port());
  for (const char* name : {"badcheck.bin", "cut.bin"}) {
    root.messages.clear();
    transfer->GetToFile(target(name), name, 70000);
    ASSERT_EQ(run(), 0) << name;
    EXPECT_EQ(root.statuses().back(), 4) << name;
    EXPECT_FALSE(fs::exists(out.file(name))) << name;
  }
}

// Each new attempt starts the file anew and reports "started" again.
TEST_F(HttpTransferTest, TwoFailedConnectionsThenOneCompleteFile) {
  FaultServer server("transfer-failtwice");
  ASSERT_TRUE(server.ready());
  const std::string body = noiseData(40000);
  server.put("data.bin", body);
  transfer->AddService("127.0.0.1", server.port());
  transfer->GetToFile(target("data.bin"), "failtwice/data.bin", 70000);
  ASSERT_EQ(run(), 0);
  Statuses statuses = root.statuses();
  ASSERT_GE(statuses.size(), 5u);
  // Three starts, one for each of the two failed connections and one for the attempt that works,
  // and then its first piece.
  EXPECT_EQ((Statuses{statuses[0], statuses[1], statuses[2], statuses[3]}), (Statuses{0, 0, 0, 1}));
  EXPECT_EQ(statuses.back(), 2);
  EXPECT_EQ(out.read("data.bin"), body);
}

// Answers the queue cannot take end in an error, after its retries, with
// nothing left on disk. The library clock runs a second per pass, so the
// queue's grace after a close mid-body passes at once.
TEST_F(HttpTransferTest, RefusedAnswersEndInAnErrorWithoutAFile) {
  FaultServer server("transfer-refused");
  ASSERT_TRUE(server.ready());
  server.put("data.bin", noiseData(30000));
  SteppedClock clock;
  transfer->AddService("127.0.0.1", server.port());
  // The path's first part selects the server's fault, while missing.bin was never put there.
  for (const char* path : {"redirect/data.bin", "nolength/data.bin", "cut/1000/data.bin", "missing.bin"}) {
    root.messages.clear();
    transfer->GetToFile(target("data.bin"), path, 0);
    int16_t raised = 0;
    // run() can't be used, as the clock has to move before each pass. The loop also stops on a
    // raised code, which would otherwise go unnoticed until the limit.
    pump::until([&] { return raised || ended(); }, 20000, [&] {
      clock.step(1000);
      raised = xGuard([&] { root.execute(); });
    });
    ASSERT_EQ(raised, 0) << path;
    EXPECT_EQ(root.statuses().back(), 4) << path;
    EXPECT_FALSE(fs::exists(out.file("data.bin"))) << path;
  }
}

// A stall after the last piece: the inactivity limit ends it and the partial
// file goes. The library clock is stepped, not waited for.
TEST_F(HttpTransferTest, AStalledServerTimesOutAndLeavesNoPartialFile) {
  FaultServer server("transfer-stall");
  ASSERT_TRUE(server.ready());
  server.put("big.bin", noiseData(200000));
  SteppedClock clock;
  transfer->AddService("127.0.0.1", server.port());
  transfer->GetToFile(target("big.bin"), "stall/5000/big.bin", 70000);
  // Stops at the first piece, so a partial file is known to exist before the clock is moved.
  ASSERT_EQ(runTree(root, [&] { return root.hasStatus(1); }), 0);
  EXPECT_TRUE(fs::exists(out.file("big.bin")));
  // One millisecond short of the limit nothing may happen; the next step makes it 70000 exactly,
  // which already counts as timed out.
  clock.step(69999);
  ASSERT_EQ(xGuard([&] { root.execute(); }), 0);
  EXPECT_FALSE(root.hasStatus(5));
  clock.step(1);
  ASSERT_EQ(xGuard([&] { root.execute(); }), 0);
  ASSERT_EQ(root.statuses().back(), 5);
  EXPECT_EQ(root.last(ET_TransferStatus)->GetParamLong(3), 70000);
  EXPECT_FALSE(fs::exists(out.file("big.bin")));
  EXPECT_EQ(transfer->GetTransferCount(), 0);
}

TEST_F(HttpTransferTest, CancellingDeletesThePartialFileAndReportsNothing) {
  FaultServer server("transfer-cancel");
  ASSERT_TRUE(server.ready());
  server.put("big.bin", noiseData(200000));
  transfer->AddService("127.0.0.1", server.port());
  int32_t request = transfer->GetToFile(target("big.bin"), "stall/5000/big.bin", 0);
  ASSERT_EQ(runTree(root, [&] { return root.hasStatus(1); }), 0);
  const size_t before = root.messages.size();
  // The file must be gone as soon as the call returns, since no pass runs before the check. The
  // passes afterwards would bring out a late message.
  transfer->Cancel(request);
  EXPECT_FALSE(fs::exists(out.file("big.bin")));
  pump::forMs(100, [&] { xGuard([&] { root.execute(); }); });
  EXPECT_EQ(root.messages.size(), before);
  // The first call removed the record, so the same number is now unknown. Status 6 is there
  // without a pass, so it is sent from within the call.
  transfer->Cancel(request);
  EXPECT_EQ(root.statuses().back(), 6) << "a request without a record";
}

TEST_F(HttpTransferTest, SixteenServicesAtMost) {
  // The seventeenth service is dropped without raising a code, and the count stays at 16.
  for (int i = 0; i < 17; ++i) transfer->AddService("127.0.0.1", 1000 + i);
  EXPECT_EQ(transfer->GetServiceCount(), 16);
  transfer->RemoveAllServices();
  EXPECT_EQ(transfer->GetServiceCount(), 0);
}

TEST_F(HttpTransferTest, TheHundredAndFirstUnfinishedTransferRaisesOne) {
  transfer->AddService("127.0.0.1", zevtest::FreeLoopbackPort());
  // No pass runs, so f0 to f99 all stay unfinished and fill the 100 places; f100 is the one too
  // many.
  for (int i = 0; i < 100; ++i) transfer->GetToFile(target("f" + std::to_string(i)), "x", 0);
  EXPECT_EQ(xGuard([&] { transfer->GetToFile(target("f100"), "x", 0); }), ERR_NO_MEMORY);
}

TEST_F(HttpTransferTest, PostCollectsTheReplyInMemory) {
  FaultServer server("transfer-post");
  ASSERT_TRUE(server.ready());
  transfer->AddService("127.0.0.1", server.port());
  char buffer[64] = {};
  transfer->Post("echo", "", "logon=yes&name=player", buffer, sizeof buffer, 70000);
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(root.statuses().back(), 2);
  const Msg* done = root.last(ET_TransferStatus);
  EXPECT_EQ(EventArgs::TransferTarget(*done), 1);
  EXPECT_EQ(done->GetParamPointer(3), buffer);
  // The text is built from the reported length, 21 bytes here, and so needs no terminator in the
  // buffer. The transfer writes straight into the caller's memory, which must stay valid until the
  // final status.
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(done->GetParamLong(4))), "logon=yes&name=player");
  root.messages.clear();
  char tiny[8] = {};
  // The echoed reply has 23 bytes and the buffer 8: it ends as an error and is not cut to fit.
  transfer->Post("echo", "", "longer than eight bytes", tiny, sizeof tiny, 70000);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(root.statuses().back(), 4);
}

}  // namespace
