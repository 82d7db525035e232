// Lines per second through the game's whole receive chain: line assembly,
// the IRC line parser, the event message, the bot command parser and the
// delivery to the proxies' owners (one, and the full 20); against a plain
// line splitter over the same bytes that finds the line ends as the
// connection does (memchr for LF, then for a CR before it) and copies each
// line out. The corpus is a recorded game as the room bot sends
// it. Both sides must count the same lines: every owner gets each line once,
// and the splitter finds each line once.

#include <benchmark/benchmark.h>

#include "BenchMedians.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/xError.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameProtocolShared.h"
#include "game/net/IrcClient.h"
#include "game/net/LineTransport.h"
#include "game/net/PlayerDBService.h"

namespace {

class MemoryTransport : public LineTransport {
 public:
  static MemoryTransport* last;
  MemoryTransport() { last = this; }
  bool StartLookup(const char*, LineTransportSink* sink) override { return sink_ = sink, true; }
  uint32_t LookupResult() const override { return 0x7F000001; }
  bool Open(uint32_t, uint16_t, LineTransportSink* sink) override { return sink_ = sink, true; }
  int Send(const char*, int length, int32_t*) override { return length; }
  // A socket's receive is one copy out of its buffer.
  int Receive(char* data, int length, int32_t* error) override {
    if (read == incoming.size()) return *error = kWouldBlock, -1;
    int n = std::min<int>(length, static_cast<int>(incoming.size() - read));
    incoming.copy(data, static_cast<size_t>(n), read);
    read += static_cast<size_t>(n);
    return n;
  }
  void Close() override {}
  void Deliver(const std::string& bytes) {
    incoming.erase(0, read);
    read = 0;
    incoming += bytes;
    // A socket notices again while unread data is left.
    while (read < incoming.size()) sink_->OnSocketEvent(1, LINE_EVENT_READ, 0);
  }
  std::string incoming;
  size_t read = 0;
  LineTransportSink* sink_ = nullptr;
};
MemoryTransport* MemoryTransport::last = nullptr;

class CountingOwner : public EventHandler {
 public:
  using EventHandler::EventHandler;
  int HandleEvent(Msg&) override { return ++handled, 1; }
  long handled = 0;
};

std::string Corpus(int* lines) {
  const char* const kGame[] = {
      "start_game 18000 0 2", "start_comp_round 1500 750 1 BGT \"Sports\"", "answer_received 1", "answer_received 2",
      "start_voting_round 1000 500 1", "start_list answer 2", "list_item answer 0 ip5 \"Big Green Tree\"",
      "list_item answer 1 ip6 \"Bring Good Tea\"", "end_list answer", "start_list voted_for 1",
      "list_item voted_for 0 ip5 ip6", "end_list voted_for", "start_scores 300 ip6 3 \"Bring Good Tea\" 1",
      "start_list score 2", "list_item score 0 ip5 0 0", "list_item score 1 ip6 4 0", "end_list score",
      "start_categories 600 300 2 ip6", "start_list category 3", "list_item category 0 \"Food\"",
      "list_item category 1 \"Movies\"", "list_item category 2 \"Animals\"", "end_list category"};
  std::string bytes;
  *lines = 0;
  for (int repeat = 0; repeat < 20; ++repeat) {
    for (const char* command : kGame) {
      bytes += std::string(":zbot!zbot@127.0.0.1 PRIVMSG ip0000000000 :") + command + "\r\n";
      ++*lines;
    }
    bytes += ":ip5!u@127.0.0.1 PRIVMSG #room :chat \"nice one, well played\"\r\n";
    ++*lines;
  }
  return bytes;
}


void BM_ReceiveChain(benchmark::State& state) {
  const int proxyCount = static_cast<int>(state.range(0));
  SetLineTransportFactory([]() -> LineTransport* { return new MemoryTransport; });
  EventHandler root(nullptr);
  auto players = std::make_unique<PlayerDBService>(&root, true);
  auto master = std::make_unique<GameProtocol>(&root, true);
  master->Connect();
  std::vector<std::unique_ptr<CountingOwner>> owners;
  std::vector<std::unique_ptr<GameProtocol>> proxies;
  for (int i = 0; i < proxyCount; ++i) {
    owners.push_back(std::make_unique<CountingOwner>(&root));
    proxies.push_back(std::make_unique<GameProtocol>(owners.back().get(), false));
    Msg start(ET_Start);
    root.PostEvent(proxies.back().get(), start);
  }
  IrcClient* irc = master->GetIrcClient();
  auto step = [&] { xGuard([&] { root.execute(); }); };
  auto stepUntil = [&](auto done) {
    for (int i = 0; i < 100 && !done(); ++i) step();
  };
  Msg start(ET_Start);
  root.PostEvent(master.get(), start);
  stepUntil([&] { return master->GetState() == GameProtocol::kReady; });
  GameRoomRecord room;
  room.Clear();
  CopyRoomText(room.serverName, "127.0.0.1");
  room.port = 6667;
  CopyRoomText(room.channelName, "room");
  CopyRoomText(room.botNick, "zbot");
  Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &room, sizeof room);
  root.PostEvent(master.get(), enter);
  stepUntil([&] { return MemoryTransport::last && MemoryTransport::last->sink_; });
  MemoryTransport::last->sink_->OnSocketEvent(1, LINE_EVENT_CONNECT, 0);
  stepUntil([&] { return irc->GetState() == IrcClient::kRegistering && irc->GetConnection()->IsConnected(); });
  step();
  MemoryTransport::last->Deliver(":irc.test 255 ip2130706433 :hi\r\n");
  stepUntil([&] { return irc->GetState() == IrcClient::kJoining; });
  MemoryTransport::last->Deliver(std::string(":") + irc->GetNick() + "!u@h JOIN :#room\r\n");
  stepUntil([&] { return master->GetState() == GameProtocol::kJoined; });
  if (master->GetState() != GameProtocol::kJoined) {
    state.SkipWithError("could not reach the room");
    return;
  }
  ProtocolShared().gameJoined = true;

  int lines = 0;
  std::string corpus = Corpus(&lines);
  IrcLineConnection* connection = irc->GetConnection();
  for (auto& owner : owners) owner->handled = 0;  // the start answers are not lines
  for (auto _ : state) {
    MemoryTransport::last->Deliver(corpus);
    while (connection->PendingReceiveBytes() > 0) step();
    for (int i = 0; i < 4; ++i) step();  // the last lines reach the owners
  }
  state.SetItemsProcessed(state.iterations() * lines);
  // Every owner must have had every line once: the chain did its work.
  const long expected = static_cast<long>(state.iterations()) * lines;
  for (auto& owner : owners) {
    if (owner->handled != expected) {
      state.SkipWithError(("an owner got " + std::to_string(owner->handled) + " events for " +
                           std::to_string(expected) + " lines").c_str());
      break;
    }
  }
  state.counters["lines"] = lines;
  state.counters["delivered_per_owner"] = static_cast<double>(owners[0]->handled) / static_cast<double>(state.iterations());
  proxies.clear();
  master.reset();
  players.reset();
  SetLineTransportFactory(nullptr);
}
BENCHMARK(BM_ReceiveChain)->ArgName("proxies")->Arg(1)->Arg(GameProtocol::kMaxProxies)->Repetitions(zevbench::kRepetitions);

void BM_PlainLineSplitter(benchmark::State& state) {
  int lines = 0;
  std::string corpus = Corpus(&lines);
  size_t found = 0;
  for (auto _ : state) {
    // The line ends found as the connection finds them: the first LF, the
    // first CR before it, and a run of line ends skipped as one.
    const char* p = corpus.data();
    const char* const end = p + corpus.size();
    size_t count = 0;
    std::string line;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* stop = lf ? lf : end;
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
      const char* lineEnd = cr ? cr : stop;
      if (lineEnd == end) break;  // no end yet: not a line
      line.assign(p, static_cast<size_t>(lineEnd - p));
      ++count;
      benchmark::DoNotOptimize(line.data());
      p = lineEnd + 1;
      while (p < end && (*p == '\r' || *p == '\n')) ++p;
    }
    benchmark::DoNotOptimize(count);
    found = count;
  }
  if (found != static_cast<size_t>(lines)) state.SkipWithError("the splitter found another number of lines");
  state.counters["lines"] = static_cast<double>(found);
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_PlainLineSplitter)->Repetitions(zevbench::kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  // Per line with one owner; per delivery (a line to one of 20 owners) with 20.
  return zevbench::runWithRatios(argc, argv, {
      {"receive chain, one owner / plain line splitter, per line", "BM_ReceiveChain/proxies:1",
       "BM_PlainLineSplitter", 3.0},
      {"receive chain, 20 proxies / plain line splitter, per delivery", "BM_ReceiveChain/proxies:20",
       "BM_PlainLineSplitter", 1.5, GameProtocol::kMaxProxies},
  }, true);
}
