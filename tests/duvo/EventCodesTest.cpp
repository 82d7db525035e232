#include <gtest/gtest.h>

#include <set>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"

namespace {

TEST(EventCodes, UnusedNumbersAreExactlyTheListedGaps) {
  const std::set<int32_t> unused = {1, 7, 8, 9, 10, 12, 13, 20, 21, 22, 23, 24, 25, 27, 29,
                                    32, 33, 39, 40, 41, 42, 82, 83, 104, 170};
  for (int32_t code = 0; code <= ET_CancelStartup; ++code)
    EXPECT_EQ(IsKnownEventCode(code), unused.count(code) == 0) << code;
  EXPECT_FALSE(IsKnownEventCode(174));
  EXPECT_FALSE(IsKnownEventCode(-1));
}

TEST(EventCodes, NavigationKeys) {
  EXPECT_TRUE(IsNavigationKey(KEY_UP));
  EXPECT_TRUE(IsNavigationKey(KEY_END));
  EXPECT_FALSE(IsNavigationKey(15));
  EXPECT_FALSE(IsNavigationKey(26));
  EXPECT_FALSE(IsNavigationKey(27));
}

TEST(EventCodes, AccessorsRoundTripTheirLayouts) {
  Msg mouse = EventArgs::MakeMouse(ET_MouseDown, xPoint(-5, 7), xPoint(300, 400));
  EXPECT_EQ(EventArgs::MouseLocal(mouse), xPoint(-5, 7));
  EXPECT_EQ(EventArgs::MouseScreen(mouse), xPoint(300, 400));
  EXPECT_EQ(mouse.GetParamType(0), Msg::kShort);

  Msg paint = EventArgs::MakePaintRect(xRect(1, 2, 3, 4));
  EXPECT_EQ(EventArgs::PaintRect(paint), xRect(1, 2, 3, 4));
  EXPECT_EQ(paint.GetParamType(0), Msg::kBlock);

  Msg check = EventArgs::MakeButtonCheck(ET_ButtonChecked, 12, 3, 1);
  EXPECT_EQ(EventArgs::ButtonId(check), 12);
  EXPECT_EQ(EventArgs::ButtonValue(check), 3);
  EXPECT_EQ(EventArgs::ButtonByUser(check), 1);

  Msg chat = EventArgs::MakeChat(ET_ChatLine, 1, "me", "you", "hello");
  EXPECT_EQ(EventArgs::ChatIsPrivate(chat), 1);
  EXPECT_STREQ(EventArgs::ChatNick(chat), "me");
  EXPECT_STREQ(EventArgs::ChatSpeaker(chat), "you");
  EXPECT_STREQ(EventArgs::ChatText(chat), "hello");

  Msg resource = EventArgs::MakeResourceEntry(ET_ResourceRelease, 17);
  EXPECT_EQ(resource.GetParamType(0), Msg::kPointer);
  EXPECT_EQ(EventArgs::ResourceEntry(resource), 17u);

  struct Record {
    char name[40];
    int32_t port;
  } room{"lobby", 6667}, back{};
  Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &room, sizeof room);
  EXPECT_EQ(EventArgs::CopyRecord(enter, &back, sizeof back), sizeof room);
  EXPECT_STREQ(back.name, "lobby");
  EXPECT_EQ(back.port, 6667);

  Msg cue = EventArgs::MakeCelCue(4, -1);
  EXPECT_EQ(EventArgs::CelIndex(cue), 4);
  EXPECT_EQ(EventArgs::CelHoldCount(cue), -1);

  Msg request = EventArgs::MakeDispatchRequest("host", 80, "/d.ini", "Dispatch.ini", "ZNT", "2");
  EXPECT_STREQ(EventArgs::TextArg(request, 0), "host");
  EXPECT_EQ(EventArgs::IntArg(request, 1), 80);
  EXPECT_STREQ(EventArgs::TextArg(request, 4), "ZNT");
}

}  // namespace
