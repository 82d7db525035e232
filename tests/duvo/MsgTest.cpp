#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "duvo/core/Msg.h"

namespace {

TEST(Msg, NewMessageIsEmpty) {
  Msg m(42);
  EXPECT_EQ(m.GetCode(), 42);
  EXPECT_EQ(m.GetSender(), nullptr);
  EXPECT_EQ(m.GetPoolUsed(), 0);
  for (int i = 0; i < Msg::kSlotCount; ++i) {
    EXPECT_EQ(m.GetParamType(i), Msg::kEmpty);
    EXPECT_EQ(m.GetParam(i), 0u);
  }
}

TEST(Msg, ScalarSlotsKeepTheirTypeAndValue) {
  Msg m;
  int marker = 0;
  m.SetParamLong(0, -7);
  m.SetParamShort(1, -2);
  m.SetParamUShort(2, 0xFFFE);
  m.SetParamULong(3, 0xFFFFFFF0u);
  m.SetParamPointer(4, &marker);
  EXPECT_EQ(m.GetParamLong(0), -7);
  EXPECT_EQ(m.GetParamType(1), Msg::kShort);
  EXPECT_EQ(static_cast<intptr_t>(m.GetParam(1)), -2);  // stored sign-extended
  EXPECT_EQ(m.GetParamShort(1), -2);
  EXPECT_EQ(m.GetParamUShort(2), 0xFFFE);
  EXPECT_EQ(m.GetParamULong(3), 0xFFFFFFF0u);
  EXPECT_EQ(m.GetParamPointer(4), &marker);  // a full 64-bit pointer survives
  m.SetParamLong(9, 1);                      // out of range: ignored
  EXPECT_EQ(m.GetParam(9), 0u);
}

TEST(Msg, TextsFollowEachOtherInThePool) {
  Msg m;
  m.SetParamString(0, "abc");
  m.SetParamString(1, "de");
  EXPECT_EQ(m.GetParamLength(0), 4);
  EXPECT_EQ(m.GetParamLength(1), 3);
  EXPECT_EQ(m.GetPoolUsed(), 7);
  EXPECT_STREQ(m.GetParamText(0), "abc");
  EXPECT_EQ(reinterpret_cast<const char*>(m.GetParam(1)), reinterpret_cast<const char*>(m.GetParam(0)) + 4);
  // A given length copies that many bytes and terminates the last one.
  m.SetParamString(2, "12345", 3);
  EXPECT_STREQ(m.GetParamText(2), "12");
  // A block keeps every byte, zeros included.
  const unsigned char block[4] = {1, 0, 2, 3};
  m.SetParamBlock(3, block, sizeof block);
  EXPECT_EQ(m.GetParamType(3), Msg::kBlock);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(m.GetParam(3)), block, 4), 0);
}

// Texts and blocks of every short length (the copy takes them in pieces by
// size) land whole, each after the last, with nothing of their neighbours.
TEST(Msg, TextsAndBlocksOfEveryShortLengthLandWhole) {
  std::string source;
  for (int i = 0; i < 40; ++i) source += static_cast<char>('A' + i % 26);
  for (size_t length = 0; length <= 33; ++length) {
    Msg m;
    m.SetParamString(0, "x");  // the next ones start at an odd place
    m.SetParamText(1, source.data() + 3, length);
    m.SetParamBlock(2, source.data() + 1, length);
    ASSERT_EQ(m.GetParamLength(1), length + 1);
    EXPECT_EQ(std::string(m.GetParamText(1)), source.substr(3, length)) << length;
    ASSERT_EQ(m.GetParamLength(2), length);
    if (length > 0) {
      EXPECT_EQ(std::memcmp(m.GetParamPointer(2), source.data() + 1, length), 0) << length;
    }
    EXPECT_STREQ(m.GetParamText(0), "x");
    EXPECT_EQ(m.GetPoolUsed(), 2 + (length + 1) + length);
  }
}

// A text stored from its length is the text stored by measuring it: the
// same slot, the same pool bytes, whatever the byte after it is.
TEST(Msg, ATextOfAKnownLengthIsStoredAsAMeasuredOne) {
  const char line[] = "alpha beta\"gamma";
  struct Case {
    size_t at, length;
  } cases[] = {{0, 5}, {6, 4}, {11, 5}, {0, 0}, {16, 0}, {0, 16}};
  for (const Case& c : cases) {
    Msg known, measured;
    known.SetParamString(0, "first");
    measured.SetParamString(0, "first");
    known.SetParamText(1, line + c.at, c.length);
    measured.SetParamString(1, std::string(line + c.at, c.length).c_str());
    EXPECT_EQ(known.GetParamType(1), Msg::kString) << c.at << "+" << c.length;
    EXPECT_EQ(known.GetParamLength(1), measured.GetParamLength(1)) << c.at << "+" << c.length;
    EXPECT_EQ(known.GetPoolUsed(), measured.GetPoolUsed()) << c.at << "+" << c.length;
    EXPECT_EQ(std::memcmp(known.GetParamText(0), measured.GetParamText(0), measured.GetPoolUsed() + 1), 0)
        << c.at << "+" << c.length;
  }
  // Cut at the pool's end like any text, its terminator kept.
  Msg full;
  full.SetParamString(0, std::string(Msg::kPoolSize - 4, 'a').c_str());  // 3 bytes left
  full.SetParamText(1, "wxyz", 4);
  EXPECT_STREQ(full.GetParamText(1), "wx");
  EXPECT_EQ(full.GetPoolUsed(), Msg::kPoolSize);
}

// A given length longer than the text: zeros after it, one or many.
TEST(Msg, AGivenLengthPastTheTextIsFilledWithZeros) {
  for (size_t length : {size_t{4}, size_t{5}, size_t{9}}) {
    Msg m;
    m.SetParamString(0, std::string(40, 'L').c_str());
    Msg slot = m;  // pool bytes of a longer text lie where the zeros go
    slot.Reset();
    slot.SetParamString(0, "abc", length);
    ASSERT_EQ(slot.GetParamLength(0), length);
    const char* text = slot.GetParamText(0);
    EXPECT_STREQ(text, "abc");
    for (size_t i = 3; i <= length; ++i) EXPECT_EQ(text[i], '\0') << length << " at " << i;
  }
}

// A reset message reads as a fresh one in every slot, whatever each slot
// held before (queue slots and lent slots are reset, not rebuilt).
TEST(Msg, AResetMessageReadsAsAFreshOne) {
  int target = 0;
  Msg used(9);
  used.SetParamLong(0, -5);
  used.SetParamString(1, "text");
  used.SetParamPointer(2, &target);
  used.SetParamULong(3, 0xFFFFFFFFu);
  used.SetParamBlock(4, "ab", 2);
  used.SetParamShort(5, -2);
  used.Reset();
  const Msg fresh;
  EXPECT_EQ(used.GetCode(), 0);
  EXPECT_EQ(used.GetSender(), nullptr);
  EXPECT_EQ(used.GetPoolUsed(), 0);
  for (int i = 0; i < Msg::kSlotCount; ++i) {
    EXPECT_EQ(used.GetParamType(i), fresh.GetParamType(i)) << i;
    EXPECT_EQ(used.GetParam(i), 0u) << i;
    EXPECT_EQ(used.GetParamLength(i), 0) << i;
    EXPECT_STREQ(used.GetParamText(i), "") << i;
    EXPECT_EQ(used.GetParamPointer(i), nullptr) << i;
  }
  char buffer[8] = "x";
  used.GetParamString(1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  // And a copy of it too.
  Msg copy = used;
  for (int i = 0; i < Msg::kSlotCount; ++i) EXPECT_EQ(copy.GetParam(i), 0u) << i;
}

// The sender is copied with the rest of the head, as it was stamped last.
TEST(Msg, CopiesKeepEveryFieldOfTheHead) {
  Msg original(77);
  original.SetParamLong(0, -5);
  original.SetParamString(1, "one");
  original.SetParamUShort(2, 0xBEEF);
  original.SetParamBlock(3, "xyz", 3);
  original.SetParamPointer(5, &original);
  auto* sender = reinterpret_cast<EventHandler*>(&original);
  original.SetSender(sender);
  Msg assigned(1);
  assigned = original;
  const Msg constructed(original);
  for (const Msg* copy : {static_cast<const Msg*>(&assigned), &constructed}) {
    EXPECT_EQ(copy->GetCode(), 77);
    EXPECT_EQ(copy->GetSender(), sender);
    EXPECT_EQ(copy->GetPoolUsed(), original.GetPoolUsed());
    for (int i = 0; i < Msg::kSlotCount; ++i) {
      EXPECT_EQ(copy->GetParamType(i), original.GetParamType(i)) << i;
      EXPECT_EQ(copy->GetParamLength(i), original.GetParamLength(i)) << i;
    }
    EXPECT_EQ(copy->GetParamLong(0), -5);
    EXPECT_STREQ(copy->GetParamText(1), "one");
    EXPECT_EQ(copy->GetParamUShort(2), 0xBEEF);
    EXPECT_EQ(copy->GetParamType(4), Msg::kEmpty);
    EXPECT_EQ(copy->GetParamPointer(5), &original);
  }
}

TEST(Msg, CopiesOwnTheirPool) {
  Msg original(5);
  original.SetParamString(0, "hello");
  Msg copy = original;
  EXPECT_NE(copy.GetParam(0), original.GetParam(0));  // points into its own pool
  char* copied = reinterpret_cast<char*>(copy.GetParam(0));
  copied[0] = 'J';
  EXPECT_STREQ(original.GetParamText(0), "hello");
  EXPECT_STREQ(copy.GetParamText(0), "Jello");
  Msg assigned;
  assigned = copy;
  copy.Reset();
  EXPECT_STREQ(assigned.GetParamText(0), "Jello");
  EXPECT_EQ(copy.GetCode(), 0);
  EXPECT_EQ(copy.GetPoolUsed(), 0);
}

// Queue slots are reused: a short message copied over a long one must not
// show the long one's bytes, even through a block read as text.
TEST(Msg, ACopyOverALongerMessageShowsOnlyItsOwnBytes) {
  Msg slot;
  slot.SetParamString(0, std::string(600, 'L').c_str());
  Msg shorter(3);
  const char block[3] = {'a', 'b', 'c'};  // no terminator of its own
  shorter.SetParamBlock(0, block, sizeof block);
  slot = shorter;
  EXPECT_EQ(slot.GetPoolUsed(), 3);
  EXPECT_STREQ(slot.GetParamText(0), "abc");
  Msg constructed(slot);
  EXPECT_STREQ(constructed.GetParamText(0), "abc");
}

// Copies take the used part of the pool in pieces: every size around the
// pieces' edges keeps every byte and the terminator after them.
TEST(Msg, CopiesKeepEveryUsedByteAtEverySize) {
  for (size_t used : {size_t{1}, size_t{31}, size_t{32}, size_t{33}, size_t{255}, size_t{256}, size_t{257},
                      size_t{1000}, Msg::kPoolSize}) {
    std::string data(used, '\0');
    for (size_t i = 0; i < used; ++i) data[i] = static_cast<char>(1 + i % 250);
    Msg original(9);
    original.SetParamBlock(0, data.data(), data.size());
    ASSERT_EQ(original.GetPoolUsed(), used);
    Msg constructed(original);
    Msg assigned;
    assigned.SetParamString(0, std::string(1200, 'L').c_str());
    assigned = original;
    for (const Msg* copy : {&constructed, &assigned}) {
      ASSERT_EQ(copy->GetPoolUsed(), used);
      std::string got(used, '\0');
      EXPECT_EQ(copy->CopyParamBlock(0, got.data(), got.size()), used);
      EXPECT_EQ(got, data) << used << " bytes";
      EXPECT_EQ(copy->GetParamText(0)[used], '\0') << used << " bytes";
    }
  }
}

TEST(Msg, ABlockThatFillsThePoolReadsAsTextUpToThePoolsEnd) {
  Msg m;
  m.SetParamString(0, std::string(1499, 'a').c_str());  // 1500 bytes
  const std::string tail(Msg::kPoolSize - 1500, 'z');
  m.SetParamBlock(1, tail.data(), tail.size());
  ASSERT_EQ(m.GetPoolUsed(), Msg::kPoolSize);
  EXPECT_EQ(std::string(m.GetParamText(1)), tail);
  Msg copy = m;
  EXPECT_EQ(std::string(copy.GetParamText(1)), tail);
}

TEST(Msg, PoolOverflowIsCutAndTextsStayTerminated) {
  Msg m;
  std::string big(1500, 'a');
  m.SetParamString(0, big.c_str());
  EXPECT_EQ(m.GetPoolUsed(), 1501);
  std::string tail(100, 'b');
  m.SetParamString(1, tail.c_str());  // only 38 bytes are left
  EXPECT_EQ(m.GetParamLength(1), 38);
  EXPECT_EQ(std::string(m.GetParamText(1)), std::string(37, 'b'));
  EXPECT_EQ(m.GetPoolUsed(), Msg::kPoolSize);
  m.SetParamString(2, "x");  // nothing left: an empty text
  EXPECT_STREQ(m.GetParamText(2), "");
  char buffer[8] = "zzzzzzz";
  m.GetParamString(2, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
}

TEST(Msg, ReadsAreBoundedByTheSlotAndTheCaller) {
  Msg m;
  const char record[6] = {'r', 'e', 'c', 'o', 'r', 'd'};
  m.SetParamBlock(0, record, sizeof record);
  m.SetParamString(1, "after");
  // A caller copying a larger fixed record gets the slot's bytes and zeros.
  char larger[10];
  std::memset(larger, 0x55, sizeof larger);
  EXPECT_EQ(m.CopyParamBlock(0, larger, sizeof larger), 6u);
  EXPECT_EQ(std::memcmp(larger, record, 6), 0);
  for (int i = 6; i < 10; ++i) EXPECT_EQ(larger[i], 0);
  // A block without a terminator is read as text only up to its length.
  char text[32];
  m.GetParamString(0, text, sizeof text);
  EXPECT_STREQ(text, "record");
  m.GetParamString(1, text, 3);
  EXPECT_STREQ(text, "af");
  // Scalar slots have no pool data.
  m.SetParamLong(2, 77);
  EXPECT_EQ(m.CopyParamBlock(2, larger, sizeof larger), 0u);
  EXPECT_STREQ(m.GetParamText(2), "");
}

}  // namespace
