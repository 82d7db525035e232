/*
 * Checks xDEQList, whose 1-based int16_t handles sit either on an in-use chain or on a free chain.
 * The tests reserve and release handles, walk the chains through three helpers, and compare the
 * result with a written list or with a model kept beside the real one. Handle 0 ends a chain in
 * both directions. A list gets its growth step from IDEQList before its first reserve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <vector>

#include "duvo/core/xDEQList.h"
#include "duvo/core/xError.h"

namespace {

// The size bound ends the walk if the links form a loop. It lies above 32767, the largest int16_t,
// so a sound chain is not cut short.
std::vector<int16_t> inUseChain(xDEQList& list) {
  std::vector<int16_t> chain;
  for (int16_t h = list.GetInUseHead(); h && chain.size() <= 40000; h = list.GetNext(h)) chain.push_back(h);
  return chain;
}

// Follows GetPrev from the tail, so a wrong back link shows even where the forward walk looks
// right.
std::vector<int16_t> inUseChainBackwards(xDEQList& list) {
  std::vector<int16_t> chain;
  for (int16_t h = list.GetInUseTail(); h && chain.size() <= 40000; h = list.GetPrev(h)) chain.push_back(h);
  return chain;
}

std::vector<int16_t> freeChain(xDEQList& list) {
  std::vector<int16_t> chain;
  for (int16_t h = list.GetFreeHead(); h && chain.size() <= 40000; h = list.GetNext(h)) chain.push_back(h);
  return chain;
}

TEST(DEQList, HandlesAreOneBasedAndTheListGrowsByItsStep) {
  xDEQList list;
  list.IDEQList(10);
  std::vector<int16_t> handles;
  for (int i = 0; i < 11; ++i) handles.push_back(list.ReserveRef(100 + i, 0, 1));
  EXPECT_EQ(handles, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // The eleventh reserve passes the first 10 items and adds 10 more, so 20 is the last valid
  // handle and 21 the first outside.
  EXPECT_EQ(list.GetCapacity(), 20);
  EXPECT_EQ(list.GetDataItem(11), 110u);
  EXPECT_EQ(list.GetDataItem(0), 0u);
  EXPECT_EQ(list.GetDataItem(21), 0u);
  EXPECT_EQ(list.xlat(0), nullptr);
  EXPECT_EQ(list.xlat(21), nullptr);
}

TEST(DEQList, InUseChainIsNewestFirst) {
  xDEQList list;
  list.IDEQList(4);
  for (int i = 1; i <= 3; ++i) list.ReserveRef(i, 0, 1);
  EXPECT_EQ(inUseChain(list), (std::vector<int16_t>{3, 2, 1}));
  EXPECT_EQ(list.GetInUseTail(), 1);
  EXPECT_EQ(list.ReleaseRef(2, 1), 1);
  EXPECT_EQ(inUseChain(list), (std::vector<int16_t>{3, 1}));
  EXPECT_EQ(list.GetFreeHead(), 2);
  // The released 2 went to the front of the free chain, ahead of the untouched 4, so it is handed
  // out first.
  EXPECT_EQ(list.ReserveRef(9, 0, 1), 2);
}

TEST(DEQList, ReleaseUnlinksEveryPosition) {
  struct Case {
    const char* what;
    int16_t reserved;
    int16_t release;
    std::vector<int16_t> chain;
  };
  // Reserving 1..n gives the chain n, ..., 1 (head n, tail 1).
  const Case cases[] = {
      {"only item", 1, 1, {}},
      {"tail", 3, 1, {3, 2}},
      {"head", 3, 3, {2, 1}},
      {"middle", 3, 2, {3, 1}},
  };
  for (const Case& c : cases) {
    xDEQList list;
    list.IDEQList(8);
    for (int16_t i = 1; i <= c.reserved; ++i) list.ReserveRef(i, 0, 1);
    EXPECT_EQ(list.ReleaseRef(c.release, 0), 1) << c.what;
    EXPECT_EQ(inUseChain(list), c.chain) << c.what;
    // For the middle case the chain 3, 1 must read 1, 3 from the tail, which proves both
    // neighbours of 2 were joined.
    std::vector<int16_t> backwards = c.chain;
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(inUseChainBackwards(list), backwards) << c.what;
    EXPECT_EQ(list.GetInUseHead(), c.chain.empty() ? 0 : c.chain.front()) << c.what;
    EXPECT_EQ(list.GetInUseTail(), c.chain.empty() ? 0 : c.chain.back()) << c.what;
    EXPECT_EQ(list.GetInUseCount(), static_cast<int16_t>(c.chain.size())) << c.what;
  }
}

TEST(DEQList, DoubleReleaseAndUnreservedHandlesAreRefused) {
  xDEQList list;
  list.IDEQList(4);
  int16_t a = list.ReserveRef(1, 0, 1);
  int16_t b = list.ReserveRef(2, 0, 1);
  EXPECT_EQ(list.ReleaseRef(a, 0), 1);
  EXPECT_EQ(list.ReleaseRef(a, 0), 0);
  EXPECT_EQ(list.ReleaseRef(4, 0), 0);   // never reserved
  EXPECT_EQ(list.ReleaseRef(99, 0), 0);  // outside the array
  EXPECT_EQ(inUseChain(list), (std::vector<int16_t>{b}));
  EXPECT_EQ(list.GetInUseCount(), 1);
  // One of the 4 items is in use, so 3 are free; a handle linked in again by the second release
  // would upset this count.
  EXPECT_EQ(freeChain(list).size(), 3u);
}

TEST(DEQList, CachedReserveReturnsTheOldData) {
  xDEQList list;
  list.IDEQList(4);
  int16_t h = list.ReserveRef(0xCAFE, 0, 1);
  list.ReleaseCached(h);
  // A cached reserve leaves 0xCAFE in place and does not store its argument 0x1234.
  EXPECT_EQ(list.ReserveCached(0x1234), h);
  EXPECT_EQ(list.GetDataItem(h), 0xCAFEu);
  list.ReleaseRef(h, 1);  // clearing release
  // With a last argument of 0 the value 7 is not stored, so the item still reads the 0 left by the
  // clearing release.
  EXPECT_EQ(list.ReserveRef(7, 0, 0), h);
  EXPECT_EQ(list.GetDataItem(h), 0u);
  EXPECT_EQ(list.SetDataItem(h, 5), 0u);
  EXPECT_EQ(list.SetDataItem(h, 6), 5u);
}

TEST(DEQList, FlagsZeroExtendedOnReserveSignExtendedOnSet) {
  xDEQList list;
  list.IDEQList(4);
  int16_t h = list.ReserveRef(1, 0x8000, 1);
  EXPECT_EQ(list.GetUserFlags(h), 0x00008000u);
  // As int16_t, 0x8000 is -32768, and widening it to 32 bits fills the upper half with ones.
  list.SetUserFlags(h, static_cast<int16_t>(0x8000));
  EXPECT_EQ(list.GetUserFlags(h), 0xFFFF8000u);
}

TEST(DEQList, CopiesOwnTheirItems) {
  xDEQList list;
  list.IDEQList(4);
  list.ReserveRef(11, 0, 1);
  xDEQList copy(list);
  copy.SetDataItem(1, 22);
  EXPECT_EQ(list.GetDataItem(1), 11u);
  xDEQList assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetDataItem(1), 22u);
  EXPECT_EQ(assigned.GetInUseCount(), 1);
}

TEST(DEQList, RandomReserveReleaseMatchesAModel) {
  // The fixed seed makes a failing step come back on the next run.
  std::mt19937 random(20261218);
  xDEQList list;
  list.IDEQList(3);
  std::deque<int16_t> model;  // in-use handles, newest first
  std::map<int16_t, uintptr_t> data;
  std::vector<int16_t> freeModel;  // free handles, head first (known once the list grew)
  for (int step = 0; step < 4000; ++step) {
    // Draw 0 is a cached reserve, 1 to 4 a plain one, 5 to 7 a plain release, 8 a cached release
    // and 9 a release that must be refused. An empty model turns any draw into a reserve.
    int action = static_cast<int>(random() % 10);
    if (action < 5 || model.empty()) {
      bool cached = action == 0;
      uintptr_t value = random();
      int16_t h = cached ? list.ReserveCached(0) : list.ReserveRef(value, 0, 1);
      ASSERT_GT(h, 0);
      ASSERT_EQ(std::count(model.begin(), model.end(), h), 0) << "handed out twice: " << h;
      model.push_front(h);
      if (!cached) data[h] = value;
      // After a cached reserve this expects what the handle last held, or 0, the map's default,
      // for a handle not seen before.
      ASSERT_EQ(list.GetDataItem(h), data[h]);
    } else if (action < 9) {
      size_t index = random() % model.size();
      int16_t h = model[index];
      bool clear = random() % 2;
      ASSERT_EQ(action == 8 ? list.ReleaseCached(h) : list.ReleaseRef(h, clear), 1);
      if (action != 8 && clear) data[h] = 0;
      model.erase(model.begin() + static_cast<long>(index));
    } else {
      // Reaches two past the capacity. A handle in use is skipped, since its release would succeed
      // and the model would no longer match.
      int16_t h = static_cast<int16_t>(1 + random() % (list.GetCapacity() + 2));
      bool inUse = std::count(model.begin(), model.end(), h) > 0;
      if (!inUse) {
        ASSERT_EQ(list.ReleaseRef(h, 0), 0);
      }
    }
    ASSERT_EQ(std::vector<int16_t>(model.begin(), model.end()), inUseChain(list)) << "step " << step;
    std::vector<int16_t> backwards(model.rbegin(), model.rend());
    ASSERT_EQ(backwards, inUseChainBackwards(list)) << "step " << step;
    ASSERT_EQ(list.GetInUseCount(), static_cast<int16_t>(model.size()));
    ASSERT_EQ(freeChain(list).size() + model.size(), static_cast<size_t>(list.GetCapacity()));
  }
}

TEST(DEQList, GrowthStopsAtTheHandleLimitWithError1) {
  xDEQList list;
  list.IDEQList(16000);
  int16_t last = 0;
  int16_t code = xGuard([&] {
    // Two steps of 16000 give 32000 handles; a third would need 48000, beyond int16_t. The raise
    // leaves the body before the assignment, so last keeps 32000.
    for (int i = 0; i < 40000; ++i) last = list.ReserveRef(0, 0, 1);
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(last, 32000);
  EXPECT_EQ(list.GetCapacity(), 32000);
}

}  // namespace
