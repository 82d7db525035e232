/*
 * Pins the numbers of the event and key codes and the argument layouts of the messages that carry
 * them. A macro turns each enumerator into a table row with its expected number; the first test
 * compares the two and then holds IsKnownEventCode to exactly the listed numbers. The last test
 * builds messages with the EventArgs makers and reads them back through the matching accessors, so
 * both sides must agree on the place and type of each argument.
 */
#include <gtest/gtest.h>

#include <set>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"

namespace {

// The game's table of event codes, name by name and number by number, as the
// game documents it; every number it leaves out is unused.
struct CodeRow {
  int32_t value;  // the enumerator named in the table
  // Written by hand, apart from the enumerator, so that a shift in the enumeration shows as a
  // difference.
  int32_t number;
  const char* name;
};
// The enumerator's name is used twice: as a value, and through # as text for the failure message.
#define ROW(name, number) \
  CodeRow { name, number, #name }
// A new event code needs a row here, acceptance by IsKnownEventCode and a higher count in the test
// below.
const CodeRow kTable[] = {
    ROW(ET_None, 0),
    ROW(ET_Start, 2),
    ROW(ET_Started, 3),
    ROW(ET_Stop, 4),
    ROW(ET_StopNow, 5),
    ROW(ET_Stopped, 6),
    ROW(ET_PaintRect, 11),
    ROW(ET_EnableInput, 14),
    ROW(ET_DisableInput, 15),
    ROW(ET_EndOfBatch, 16),
    ROW(ET_ResourceRelease, 17),
    ROW(ET_ResourceRestore, 18),
    ROW(ET_ResourceFileReleased, 19),
    ROW(ET_NewRoom, 26),
    ROW(ET_CloseRequest, 28),
    ROW(ET_DialogClosed, 30),
    ROW(ET_TimerExpired, 31),
    ROW(ET_CountdownStarted, 34),
    ROW(ET_CountdownAlarm, 35),
    ROW(ET_MouseDown, 36),
    ROW(ET_MouseUp, 37),
    ROW(ET_MouseMove, 38),
    ROW(ET_Key, 43),
    ROW(ET_TakeFocus, 44),
    ROW(ET_NextFocus, 45),
    ROW(ET_HasFocus, 46),
    ROW(ET_FocusGained, 47),
    ROW(ET_FocusLost, 48),
    ROW(ET_FlushKeys, 49),
    ROW(ET_ButtonPressed, 50),
    ROW(ET_ButtonReleased, 51),
    ROW(ET_ButtonClicked, 52),
    ROW(ET_ButtonChecked, 53),
    ROW(ET_ButtonUnchecked, 54),
    ROW(ET_ListSelect, 55),
    ROW(ET_IdleReset, 56),
    ROW(ET_IdleResetAlt, 57),
    ROW(ET_ScrollLineUp, 58),
    ROW(ET_ScrollLineDown, 59),
    ROW(ET_ScrollPageUp, 60),
    ROW(ET_ScrollPageDown, 61),
    ROW(ET_ScrollSet, 62),
    ROW(ET_ScrollDrag, 63),
    ROW(ET_ScrollDrop, 64),
    ROW(ET_CelDone, 65),
    ROW(ET_CelCue, 66),
    ROW(ET_SoundStarted, 67),
    ROW(ET_SoundFinished, 68),
    ROW(ET_TransferStatus, 69),
    ROW(ET_BackdropShown, 70),
    ROW(ET_BackdropCleared, 71),
    ROW(ET_CategoryArtShown, 72),
    ROW(ET_CategoryArtHidden, 73),
    ROW(ET_BackdropSoundStarted, 74),
    ROW(ET_BackdropSoundFinished, 75),
    ROW(ET_ClipStarted, 76),
    ROW(ET_ClipFinished, 77),
    ROW(ET_SequenceStarted, 78),
    ROW(ET_SequenceFinished, 79),
    ROW(ET_EffectStarted, 80),
    ROW(ET_EffectFinished, 81),
    ROW(ET_PlayersChanged, 84),
    ROW(ET_DispatchRequest, 85),
    ROW(ET_DispatchDone, 86),
    ROW(ET_UpdateDone, 87),
    ROW(ET_UpdateDownloading, 88),
    ROW(ET_QuitGame, 89),
    ROW(ET_UpdateFailed, 90),
    ROW(ET_IrcEvent, 91),
    ROW(ET_IrcConnect, 92),
    ROW(ET_IrcSocketUp, 93),
    ROW(ET_IrcSocketDown, 94),
    ROW(ET_IrcRegistered, 95),
    ROW(ET_IrcQuit, 96),
    ROW(ET_IrcClosed, 97),
    ROW(ET_IrcJoin, 98),
    ROW(ET_IrcJoined, 99),
    ROW(ET_IrcPart, 100),
    ROW(ET_IrcParted, 101),
    ROW(ET_IrcSay, 102),
    ROW(ET_IrcWhisper, 103),
    ROW(ET_EnterGameRoom, 105),
    ROW(ET_LogOntoGameRoomDone, 106),
    ROW(ET_Logoff, 107),
    ROW(ET_LeftGameRoom, 108),
    ROW(ET_StartPlay, 109),
    ROW(ET_LogonNow, 110),
    ROW(ET_LogonAccepted, 111),
    ROW(ET_ZantLogonRejected, 112),
    ROW(ET_CurrentState, 113),
    ROW(ET_GameJoined, 114),
    ROW(ET_StartGame, 115),
    ROW(ET_StartCompRound, 116),
    ROW(ET_StartVotingRound, 117),
    ROW(ET_StartScores, 118),
    ROW(ET_StartCategories, 119),
    ROW(ET_StartFaceoffWait, 120),
    ROW(ET_StartFaceoff, 121),
    ROW(ET_StartRulesFaceoffPlayer, 122),
    ROW(ET_StartRulesFaceoffVoter, 123),
    ROW(ET_StartFaceoffCompRound, 124),
    ROW(ET_StartFaceoffVotingRound, 125),
    ROW(ET_StartFaceScores, 126),
    ROW(ET_StartFaceoffSummary, 127),
    ROW(ET_StartFinalScores, 128),
    ROW(ET_AnswerReceived, 129),
    ROW(ET_StartList, 130),
    ROW(ET_ListItem, 131),
    ROW(ET_ListSyncRequest, 132),
    ROW(ET_ListSyncAcknowledge, 133),
    ROW(ET_EndList, 134),
    ROW(ET_PlayerAdd, 135),
    ROW(ET_PlayerRemove, 136),
    ROW(ET_Response, 137),
    ROW(ET_Complain, 138),
    ROW(ET_ServerCommand, 139),
    ROW(ET_FindPlayer, 140),
    ROW(ET_PlayerFound, 141),
    ROW(ET_PlayerNotFound, 142),
    ROW(ET_ChatLine, 143),
    ROW(ET_ChatNotice, 144),
    ROW(ET_ChatSend, 145),
    ROW(ET_ShowControlPanel, 146),
    ROW(ET_ShowChat, 147),
    ROW(ET_ShowScores, 148),
    ROW(ET_ScoreSet, 149),
    ROW(ET_ShowScoreChanges, 150),
    ROW(ET_ScoreGain, 151),
    ROW(ET_ShowPhaseScreen, 152),
    ROW(ET_Pause, 153),
    ROW(ET_Resume, 154),
    ROW(ET_CompShowTitle, 155),
    ROW(ET_CompAcronymShown, 156),
    ROW(ET_CompEntryShown, 157),
    ROW(ET_CompTimerShown, 158),
    ROW(ET_CompTimerHidden, 159),
    ROW(ET_CompAcronymHidden, 160),
    ROW(ET_CompEntryHidden, 161),
    ROW(ET_CompHideTitle, 162),
    ROW(ET_CompHideCount, 163),
    ROW(ET_ChooserClosing, 164),
    ROW(ET_ChatCommand, 165),
    ROW(ET_EscapeKey, 166),
    ROW(ET_ChooseRoom, 167),
    ROW(ET_RoomChosen, 168),
    ROW(ET_ChooserDone, 169),
    ROW(ET_ShowInstructions, 171),
    ROW(ET_InstructionsDone, 172),
    ROW(ET_CancelStartup, 173),
};
#undef ROW

TEST(EventCodes, EveryNameHasTheNumberOfTheTableAndNoOtherNumberIsUsed) {
  std::set<int32_t> listed;
  for (const CodeRow& row : kTable) {
    EXPECT_EQ(row.value, row.number) << row.name;
    EXPECT_TRUE(IsKnownEventCode(row.number)) << row.name;
    // insert reports false for a number already in the set, which catches two rows sharing one
    // number.
    EXPECT_TRUE(listed.insert(row.number).second) << "listed twice: " << row.number;
  }
  // Catches a code dropped from the table and from IsKnownEventCode together, which the comparison
  // below would not notice.
  EXPECT_EQ(listed.size(), 149u);
  // Tries the gaps and both sides of the table as well: -1, 1, 104 and 174 must be unknown, while
  // 0 and 173 are known. Codes above 200 are not tried.
  for (int32_t code = -1; code <= 200; ++code) EXPECT_EQ(IsKnownEventCode(code), listed.count(code) == 1) << code;
}

// Key codes are numbered apart from event codes: 16 is KEY_UP here and ET_EndOfBatch in the table
// above. They therefore have their own rows and stay out of the set of listed numbers.
TEST(EventCodes, NavigationKeysHaveTheTablesNumbers) {
  const CodeRow keys[] = {{KEY_UP, 16, "KEY_UP"},           {KEY_DOWN, 17, "KEY_DOWN"},
                          {KEY_LEFT, 18, "KEY_LEFT"},       {KEY_RIGHT, 19, "KEY_RIGHT"},
                          {KEY_PAGE_UP, 20, "KEY_PAGE_UP"}, {KEY_PAGE_DOWN, 21, "KEY_PAGE_DOWN"},
                          {KEY_INSERT, 22, "KEY_INSERT"},   {KEY_DELETE, 23, "KEY_DELETE"},
                          {KEY_HOME, 24, "KEY_HOME"},       {KEY_END, 25, "KEY_END"}};
  for (const CodeRow& key : keys) EXPECT_EQ(key.value, key.number) << key.name;
}

// The navigation keys run from 16 to 25, so both ends are tried along with 15 and 26, their
// nearest neighbours outside.
TEST(EventCodes, NavigationKeys) {
  EXPECT_TRUE(IsNavigationKey(KEY_UP));
  EXPECT_TRUE(IsNavigationKey(KEY_END));
  EXPECT_FALSE(IsNavigationKey(15));
  EXPECT_FALSE(IsNavigationKey(26));
  EXPECT_FALSE(IsNavigationKey(27));
}

// Values within a message mostly differ from one another, so an accessor reading the wrong
// argument gives a wrong result instead of passing by chance.
TEST(EventCodes, AccessorsRoundTripTheirLayouts) {
  // The negative x must keep its sign through the 16-bit arguments, and the two points differ, so
  // swapping local and screen would show.
  Msg mouse = EventArgs::MakeMouse(ET_MouseDown, xPoint(-5, 7), xPoint(300, 400));
  EXPECT_EQ(EventArgs::MouseLocal(mouse), xPoint(-5, 7));
  EXPECT_EQ(EventArgs::MouseScreen(mouse), xPoint(300, 400));
  EXPECT_EQ(mouse.GetParamType(0), Msg::kShort);

  Msg paint = EventArgs::MakePaintRect(xRect(1, 2, 3, 4));
  EXPECT_EQ(EventArgs::PaintRect(paint), xRect(1, 2, 3, 4));
  // The rectangle travels as one block argument, unlike the mouse points, which are stored as
  // shorts.
  EXPECT_EQ(paint.GetParamType(0), Msg::kBlock);

  // Id 12, value 3 and the by-user mark 1 go in as three separate numbers and must come back in
  // the same roles.
  Msg check = EventArgs::MakeButtonCheck(ET_ButtonChecked, 12, 3, 1);
  EXPECT_EQ(EventArgs::ButtonId(check), 12);
  EXPECT_EQ(EventArgs::ButtonValue(check), 3);
  EXPECT_EQ(EventArgs::ButtonByUser(check), 1);

  // Nick and speaker are neighbouring strings of the same type, so only their different texts can
  // reveal a swap.
  Msg chat = EventArgs::MakeChat(ET_ChatLine, 1, "me", "you", "hello");
  EXPECT_EQ(EventArgs::ChatIsPrivate(chat), 1);
  EXPECT_STREQ(EventArgs::ChatNick(chat), "me");
  EXPECT_STREQ(EventArgs::ChatSpeaker(chat), "you");
  EXPECT_STREQ(EventArgs::ChatText(chat), "hello");

  Msg resource = EventArgs::MakeResourceEntry(ET_ResourceRelease, 17);
  // The entry is a plain number here but is stored as a pointer argument, so it is read back as an
  // unsigned 17.
  EXPECT_EQ(resource.GetParamType(0), Msg::kPointer);
  EXPECT_EQ(EventArgs::ResourceEntry(resource), 17u);

  // The name is an array inside the struct, not a pointer, so copying the record's bytes carries
  // the text with it. The second object starts zeroed, so what it holds afterwards came from the
  // message.
  struct Record {
    char name[40];
    int32_t port;
  } room{"lobby", 6667}, back{};
  Msg enter = EventArgs::MakeRecord(ET_EnterGameRoom, &room, sizeof room);
  // The result is the number of bytes copied, here the full size of the record.
  EXPECT_EQ(EventArgs::CopyRecord(enter, &back, sizeof back), sizeof room);
  EXPECT_STREQ(back.name, "lobby");
  EXPECT_EQ(back.port, 6667);

  Msg cue = EventArgs::MakeCelCue(4, -1);
  EXPECT_EQ(EventArgs::CelIndex(cue), 4);
  // A hold count of -1 must come back signed, not as a large positive number.
  EXPECT_EQ(EventArgs::CelHoldCount(cue), -1);

  // Mixes text with one number. The index counts arguments of both kinds: 0 is the host, 1 the
  // port 80, and 4 the fifth argument, "ZNT".
  Msg request = EventArgs::MakeDispatchRequest("host", 80, "/d.ini", "Dispatch.ini", "ZNT", "2");
  EXPECT_STREQ(EventArgs::TextArg(request, 0), "host");
  EXPECT_EQ(EventArgs::IntArg(request, 1), 80);
  EXPECT_STREQ(EventArgs::TextArg(request, 4), "ZNT");
}

}  // namespace
