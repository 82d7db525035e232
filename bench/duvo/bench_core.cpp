// The base library's hot paths against plain standard-library peers doing the
// same work:
// - events: 100 events posted to each of 10 handlers, then one execute step
//   of their tree, against a std::deque<Msg> per handler drained in order;
// - tokenizer: splitting a protocol line into words, against
//   std::istringstream word extraction (which has no quoted words, so the
//   line holds none).
// Prints the ratio project / peer for each (lower is better).

#include <benchmark/benchmark.h>

#include "BenchMedians.h"

#include <cstdio>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "duvo/core/EventHandler.h"
#include "duvo/core/WordTokenizer.h"

namespace {

constexpr int kHandlers = 10;
constexpr int kEvents = 100;

class CountingHandler : public EventHandler {
 public:
  using EventHandler::EventHandler;
  int HandleEvent(Msg& event) override {
    sum += event.GetParamLong(0);
    return 0;
  }
  long sum = 0;
};

void BM_EventTreeStep(benchmark::State& state) {
  EventHandler root(nullptr);
  std::vector<CountingHandler*> handlers;
  for (int i = 0; i < kHandlers; ++i) handlers.push_back(new CountingHandler(&root));
  Msg event(50);
  for (auto _ : state) {
    for (CountingHandler* handler : handlers) {
      for (int e = 0; e < kEvents; ++e) {
        event.SetParamLong(0, e);
        root.PostEvent(handler, event);
      }
    }
    root.execute();
  }
  long total = 0;
  for (CountingHandler* handler : handlers) total += handler->sum;
  benchmark::DoNotOptimize(total);
  for (CountingHandler* handler : handlers) delete handler;
}
BENCHMARK(BM_EventTreeStep);

void BM_PlainDequeStep(benchmark::State& state) {
  std::vector<std::deque<Msg>> queues(kHandlers);
  std::vector<long> sums(kHandlers, 0);
  Msg event(50);
  for (auto _ : state) {
    for (auto& queue : queues) {
      for (int e = 0; e < kEvents; ++e) {
        event.SetParamLong(0, e);
        queue.push_back(event);
      }
    }
    for (int h = 0; h < kHandlers; ++h) {
      Msg taken;
      while (!queues[h].empty()) {
        taken = queues[h].front();
        queues[h].pop_front();
        sums[h] += taken.GetParamLong(0);
      }
    }
  }
  benchmark::DoNotOptimize(sums.data());
}
BENCHMARK(BM_PlainDequeStep);

const std::string kLine = ":bot!bot@room PRIVMSG player :start_comp_round 90000 30000 3 ABC animals and plants";

void BM_WordTokenizer(benchmark::State& state) {
  WordTokenizer tokenizer;
  size_t letters = 0;
  for (auto _ : state) {
    int16_t words = tokenizer.Tokenize(kLine.c_str(), kLine.size());
    for (int i = 0; i < words; ++i) letters += tokenizer.GetWord(i)[0] != 0;
  }
  benchmark::DoNotOptimize(letters);
}
BENCHMARK(BM_WordTokenizer);

void BM_IstringstreamWords(benchmark::State& state) {
  size_t letters = 0;
  for (auto _ : state) {
    std::istringstream in(kLine);
    std::string word;
    while (in >> word) letters += !word.empty();
  }
  benchmark::DoNotOptimize(letters);
}
BENCHMARK(BM_IstringstreamWords);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"event tree step / plain deque", "BM_EventTreeStep", "BM_PlainDequeStep"},
      {"word tokenizer / istringstream", "BM_WordTokenizer", "BM_IstringstreamWords"},
  });
}
