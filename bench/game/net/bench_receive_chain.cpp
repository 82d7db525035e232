// Lines per second through the game's whole receive chain: line assembly,
// the IRC line parser, the event message, the bot command parser and the
// delivery to the proxies' owners (one, and the full 20) and then to the
// master's parent (the game client; here the bench's root); against a plain
// receive chain that does the same work without the game's objects
// (PlainReceiveChain.h), with 20 owners also against that chain with each
// owner taking its commands from a queue of its own (as the game's owners
// do), and a bare line splitter as the limit below both.
// The corpus is a recorded game as the room bot sends it.
//
// Both chains must hand their owners the same: before the timing, one pass
// of each over the corpus must give every owner every command once, with the
// same words. Our owners get game messages; their words are the message's
// texts and numbers in order, less what the parser adds of its own (a list's
// kind number, a chat's private flag and own nickname), so they can be set
// against the peer's words (less the command word and a list's kind word,
// with a chat's sender first).

#include <benchmark/benchmark.h>

#include "BenchMedians.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PlainReceiveChain.h"
#include "duvo/core/EventArgs.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/xError.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameProtocolShared.h"
#include "game/net/IrcClient.h"
#include "game/net/LineConnection.h"
#include "game/net/LineTransport.h"
#include "game/net/PlayerDBService.h"

namespace {

constexpr const char* kBotNick = "zbot";
// Ours at most this many times the plain chain's time: with one owner, per
// line; with 20, per delivery against the chain with queued owners.
constexpr double kOneOwnerGoal = 3.0;
constexpr double kManyOwnersGoal = 1.5;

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
  // The bytes arrive at the socket: the system's work, not the chain's.
  void Arrive(const std::string& bytes) {
    incoming.erase(0, read);
    read = 0;
    incoming += bytes;
  }
  // A socket notices again while unread data is left.
  void Notify() {
    while (read < incoming.size()) sink_->OnSocketEvent(1, LINE_EVENT_READ, 0);
  }
  void Deliver(const std::string& bytes) {
    Arrive(bytes);
    Notify();
  }
  std::string incoming;
  size_t read = 0;
  LineTransportSink* sink_ = nullptr;
};
MemoryTransport* MemoryTransport::last = nullptr;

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
      bytes += std::string(":") + kBotNick + "!zbot@127.0.0.1 PRIVMSG ip0000000000 :" + command + "\r\n";
      ++*lines;
    }
    bytes += ":ip5!u@127.0.0.1 PRIVMSG #room :chat \"nice one, well played\"\r\n";
    ++*lines;
  }
  return bytes;
}

// What an owner was handed, in order: a count and a running hash of the
// words, each delivery ended by a mark of its own.
class DeliveryDigest {
 public:
  void Word(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) mix(static_cast<unsigned char>(text[i]));
    mix(0);
  }
  void Number(long long value) {
    char text[24];
    Word(text, static_cast<size_t>(std::snprintf(text, sizeof text, "%lld", value)));
  }
  void EndDelivery() {
    mix(1);
    ++deliveries;
  }
  bool operator==(const DeliveryDigest& other) const { return hash == other.hash && deliveries == other.deliveries; }
  uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  long deliveries = 0;

 private:
  void mix(unsigned char byte) { hash = (hash ^ byte) * 0x100000001b3ULL; }
};

// The words of one game message (see the top of the file). Out of line,
// as DigestCommand is: the owners' timed work is a count on either side.
__attribute__((noinline)) void DigestMessage(const Msg& m, DeliveryDigest* digest) {
  const int32_t code = m.GetCode();
  int first = 0;
  if (code == ET_StartList || code == ET_EndList || code == ET_ListItem) first = 1;
  if (code == ET_ChatLine) first = 2;
  for (int i = first; i < Msg::kSlotCount; ++i) {
    switch (m.GetParamType(i)) {
      case Msg::kString:
        digest->Word(m.GetParamText(i), std::strlen(m.GetParamText(i)));
        break;
      case Msg::kLong:
      case Msg::kShort:
        digest->Number(m.GetParamLong(i));
        break;
      case Msg::kUShort:
      case Msg::kULong:
      case Msg::kPointer:
        digest->Number(static_cast<long long>(m.GetParamULong(i)));
        break;
      default:
        break;
    }
  }
  digest->EndDelivery();
}

__attribute__((noinline)) void DigestCommand(const plainchain::BotCommand& c, DeliveryDigest* digest) {
  int first = 1;
  if (c.command == plainchain::kChat) digest->Word(c.sender.data(), c.sender.size());
  if (c.command >= plainchain::kFirstListCommand && c.command < plainchain::kFirstListCommand + 3) first = 2;
  for (int i = first; i < c.wordCount; ++i) digest->Word(c.words[i].data(), c.words[i].size());
  digest->EndDelivery();
}

class CountingOwner : public EventHandler {
 public:
  using EventHandler::EventHandler;
  int HandleEvent(Msg& event) override {
    if (digest) DigestMessage(event, digest);
    return ++handled, 1;
  }
  long handled = 0;
  DeliveryDigest* digest = nullptr;
};

class PlainOwner : public plainchain::Owner {
 public:
  void OnBotCommand(const plainchain::BotCommand& command) override {
    if (digest) DigestCommand(command, digest);
    ++handled;
  }
  long handled = 0;
  DeliveryDigest* digest = nullptr;
};

// Stands for the game client in the plain chain: the game's master posts
// every game message, chat excepted, to its parent after the proxies'
// owners (here the bench's root, which ignores them).
class ParentOwner : public plainchain::Owner {
 public:
  void OnBotCommand(const plainchain::BotCommand& command) override {
    if (command.command != plainchain::kChat) ++handled;
  }
  bool TakesChat() const override { return false; }
  long handled = 0;
};

// The game's receive chain in a room, its socket replaced by bytes in memory:
// the master, its IRC client joined to the room's channel, and `proxyCount`
// owners, each with its started proxy.
class GameChain {
 public:
  explicit GameChain(int proxyCount) {
    SetLineTransportFactory([]() -> LineTransport* { return new MemoryTransport; });
    players_ = std::make_unique<PlayerDBService>(&root_, true);
    master_ = std::make_unique<GameProtocol>(&root_, true);
    master_->Connect();
    for (int i = 0; i < proxyCount; ++i) {
      owners.push_back(std::make_unique<CountingOwner>(&root_));
      proxies_.push_back(std::make_unique<GameProtocol>(owners.back().get(), false));
      Msg start(ET_Start);
      root_.PostEvent(proxies_.back().get(), start);
    }
    joined_ = joinRoom();
    for (auto& owner : owners) owner->handled = 0;  // the start answers are not lines
  }
  ~GameChain() {
    proxies_.clear();
    master_.reset();
    players_.reset();
    SetLineTransportFactory(nullptr);
  }
  GameChain(const GameChain&) = delete;
  GameChain& operator=(const GameChain&) = delete;

  bool joined() const { return joined_; }
  // The bytes arrive at the socket, untimed where the chain's work is timed.
  void Arrive(const std::string& bytes) { MemoryTransport::last->Arrive(bytes); }
  // The bytes at the socket through the chain until every line has reached
  // the owners.
  void Receive() {
    MemoryTransport::last->Notify();
    IrcLineConnection* connection = master_->GetIrcClient()->GetConnection();
    while (connection->PendingReceiveBytes() > 0) step();
    for (int i = 0; i < 4; ++i) step();  // the last lines reach the owners
  }

  std::vector<std::unique_ptr<CountingOwner>> owners;

 private:
  void step() {
    (void)xGuard([&] { root_.execute(); });
  }
  template <class Done>
  void stepUntil(Done done) {
    for (int i = 0; i < 100 && !done(); ++i) step();
  }
  bool joinRoom() {
    IrcClient* irc = master_->GetIrcClient();
    Msg start(ET_Start);
    root_.PostEvent(master_.get(), start);
    stepUntil([&] { return master_->GetState() == GameProtocol::kReady; });
    GameRoomRecord room;
    room.Clear();
    CopyRoomText(room.serverName, "127.0.0.1");
    room.port = 6667;
    CopyRoomText(room.channelName, "room");
    CopyRoomText(room.botNick, kBotNick);
    Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &room, sizeof room);
    root_.PostEvent(master_.get(), enter);
    stepUntil([&] { return MemoryTransport::last && MemoryTransport::last->sink_; });
    MemoryTransport::last->sink_->OnSocketEvent(1, LINE_EVENT_CONNECT, 0);
    stepUntil([&] { return irc->GetState() == IrcClient::kRegistering && irc->GetConnection()->IsConnected(); });
    step();
    MemoryTransport::last->Deliver(":irc.test 255 ip2130706433 :hi\r\n");
    stepUntil([&] { return irc->GetState() == IrcClient::kJoining; });
    MemoryTransport::last->Deliver(std::string(":") + irc->GetNick() + "!u@h JOIN :#room\r\n");
    stepUntil([&] { return master_->GetState() == GameProtocol::kJoined; });
    if (master_->GetState() != GameProtocol::kJoined) return false;
    ProtocolShared().gameJoined = true;
    return true;
  }

  EventHandler root_{nullptr};
  std::unique_ptr<PlayerDBService> players_;
  std::unique_ptr<GameProtocol> master_;
  std::vector<std::unique_ptr<GameProtocol>> proxies_;
  bool joined_ = false;
};

// The plain chain, its owners called at once or (queued) each given a queue
// of its own that they take their commands from after each receive; after
// them, the game client's stand-in (ParentOwner).
class PlainChain {
 public:
  static constexpr size_t kReceiveBytes = LineConnection::kBufferSize;
  explicit PlainChain(int ownerCount, bool queued = false) {
    for (int i = 0; i < ownerCount; ++i) {
      owners.push_back(std::make_unique<PlainOwner>());
      ownerList_.push_back(owners.back().get());
    }
    ownerList_.push_back(&parent_);
    if (queued) queues_ = std::make_unique<plainchain::QueuedOwners>(ownerList_.data(), ownerList_.size());
  }
  // Reads `bytes` as a socket hands them over: a receive at a time (at most
  // what the game's connection takes per receive) copied into the chain's
  // buffer after the part of a line the last one left, and the whole lines
  // read where they lie. Returns the bytes read as lines.
  size_t Receive(const std::string& bytes) {
    plainchain::Owner* fanOut = queues_.get();
    plainchain::Owner* const* targets = queues_ ? &fanOut : ownerList_.data();
    const size_t targetCount = queues_ ? 1 : ownerList_.size();
    size_t taken = 0, kept = 0;
    while (taken < bytes.size()) {
      const size_t n = std::min(kReceiveBytes, bytes.size() - taken);
      std::memcpy(buffer_.data() + kept, bytes.data() + taken, n);
      taken += n;
      const size_t held = kept + n;
      const size_t read = plainchain::Receive(std::string_view(buffer_.data(), held), kBotNick, targets, targetCount);
      if (queues_) queues_->Drain();
      kept = held - read;
      if (kept > kLongestLine) break;  // not a line of the corpus
      std::memmove(buffer_.data(), buffer_.data() + read, kept);
    }
    return taken - kept;
  }
  std::vector<std::unique_ptr<PlainOwner>> owners;

 private:
  static constexpr size_t kLongestLine = 512;
  ParentOwner parent_;
  std::vector<plainchain::Owner*> ownerList_;
  std::unique_ptr<plainchain::QueuedOwners> queues_;
  std::vector<char> buffer_ = std::vector<char>(kReceiveBytes + kLongestLine);
};

// One pass of each chain with one owner: false (and why, on stderr) unless
// both owners were handed every line of the corpus once, with the same words.
bool SameDeliveries() {
  int lines = 0;
  const std::string corpus = Corpus(&lines);
  DeliveryDigest ours, peer;
  {
    GameChain chain(1);
    if (!chain.joined()) return std::fprintf(stderr, "receive chain: could not reach the room\n"), false;
    chain.owners[0]->digest = &ours;
    chain.Arrive(corpus);
    chain.Receive();
  }
  PlainChain plain(1);
  plain.owners[0]->digest = &peer;
  plain.Receive(corpus);
  // The queued peer's owners are handed the same as the direct one's.
  DeliveryDigest queued[2];
  PlainChain queuedPlain(2, true);
  for (int i = 0; i < 2; ++i) queuedPlain.owners[i]->digest = &queued[i];
  queuedPlain.Receive(corpus);
  for (const DeliveryDigest& digest : queued) {
    if (!(digest == peer)) {
      std::fprintf(stderr, "the queued plain chain handed an owner another %ld commands (%016" PRIx64 ")\n",
                   digest.deliveries, digest.hash);
      return false;
    }
  }
  if (ours == peer && ours.deliveries == lines) {
    std::printf("both chains handed their owner the same %ld commands (word digest %016" PRIx64 ")\n",
                ours.deliveries, ours.hash);
    return true;
  }
  std::fprintf(stderr, "receive chains differ: ours %ld deliveries (digest %016" PRIx64 "), peer %ld (%016" PRIx64
                       ") for %d lines\n", ours.deliveries, ours.hash, peer.deliveries, peer.hash, lines);
  return false;
}

// Every owner must have had every line once per pass: the chain did its work.
template <class Owners>
void CheckEveryOwner(benchmark::State& state, const Owners& owners, int lines, long passes) {
  const long expected = passes * lines;
  for (auto& owner : owners) {
    if (owner->handled != expected) {
      state.SkipWithError(("an owner got " + std::to_string(owner->handled) + " commands for " +
                           std::to_string(expected) + " lines").c_str());
      return;
    }
  }
  state.counters["lines"] = lines;
  state.SetItemsProcessed(passes * lines);
}

void BM_ReceiveChain(benchmark::State& state) {
  GameChain chain(static_cast<int>(state.range(0)));
  if (!chain.joined()) {
    state.SkipWithError("could not reach the room");
    return;
  }
  int lines = 0;
  const std::string corpus = Corpus(&lines);
  for (auto _ : state) {
    state.PauseTiming();
    chain.Arrive(corpus);
    state.ResumeTiming();
    chain.Receive();
  }
  CheckEveryOwner(state, chain.owners, lines, static_cast<long>(state.iterations()));
}
BENCHMARK(BM_ReceiveChain)->ArgName("owners")->Arg(1)->Arg(GameProtocol::kMaxProxies)->Repetitions(zevbench::kRepetitions);

void BM_PlainReceiveChain(benchmark::State& state) {
  PlainChain chain(static_cast<int>(state.range(0)));
  int lines = 0;
  const std::string corpus = Corpus(&lines);
  for (auto _ : state) benchmark::DoNotOptimize(chain.Receive(corpus));
  CheckEveryOwner(state, chain.owners, lines, static_cast<long>(state.iterations()));
}
BENCHMARK(BM_PlainReceiveChain)->ArgName("owners")->Arg(GameProtocol::kMaxProxies)->Repetitions(zevbench::kRepetitions);

// Ours and the plain chain in turns (see timeInTurn): with one owner against
// the chain calling it, with 20 against the chain whose owners take their
// commands from queues.
void BM_ReceiveChainInTurn(benchmark::State& state) {
  const int owners = static_cast<int>(state.range(0));
  GameChain chain(owners);
  if (!chain.joined()) {
    state.SkipWithError("could not reach the room");
    return;
  }
  PlainChain plain(owners, owners > 1);
  int lines = 0;
  const std::string corpus = Corpus(&lines);
  long oursPasses = 0, peerPasses = 0;
  zevbench::timeInTurn(
      state,
      [&] {
        chain.Receive();
        ++oursPasses;
      },
      [&] {
        benchmark::DoNotOptimize(plain.Receive(corpus));
        ++peerPasses;
      },
      owners > 1 ? kManyOwnersGoal : kOneOwnerGoal, [&] { chain.Arrive(corpus); });
  CheckEveryOwner(state, chain.owners, lines, oursPasses);
  CheckEveryOwner(state, plain.owners, lines, peerPasses);
}
BENCHMARK(BM_ReceiveChainInTurn)->ArgName("owners")->Arg(1)->Arg(GameProtocol::kMaxProxies)->Repetitions(zevbench::kRepetitions);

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
  if (!SameDeliveries()) return 1;
  // With 20 owners both sides deliver every line 20 times: the ratio per
  // corpus is the ratio per delivery. Each of the game's owners has its own
  // queue, and an event posted to it is copied there: the peer with queued
  // owners does that work too, and is the one the goal is set against; the
  // direct calls are shown beside it. The goals' rows time both sides in
  // turn (timed apart, the same binary's ratio swung from 1.2 to 2.1 from
  // one run to the next); the rows without a goal are timed apart.
  return zevbench::runWithRatios(argc, argv, {
      {"receive chain, one owner / plain receive chain, per line, in turn", "BM_ReceiveChainInTurn/owners:1", "",
       kOneOwnerGoal, 1, "plain chain"},
      {"receive chain, 20 owners / plain receive chain with queued owners, per delivery, in turn",
       "BM_ReceiveChainInTurn/owners:20", "", kManyOwnersGoal, 1, "queued plain chain"},
      {"receive chain, 20 owners / plain receive chain calling its owners, per delivery",
       "BM_ReceiveChain/owners:20", "BM_PlainReceiveChain/owners:20", zevbench::kNoGoal, 1, "plain chain"},
      {"receive chain, one owner / bare line splitter (the limit)", "BM_ReceiveChain/owners:1",
       "BM_PlainLineSplitter", zevbench::kNoGoal, 1, "splitter"},
  }, true);
}
