#pragma once
// Typed accessors for the parameter layouts of the event table: one Make
// function per layout that builds the message, and readers named after the
// parameter. Readers of a text return "" when the slot holds none.

#include <cstddef>
#include <cstdint>

#include "duvo/core/EventCodes.h"
#include "duvo/core/Msg.h"
#include "duvo/core/xRect.h"

namespace EventArgs {

// ET_PaintRect: 0 = block, the rectangle to repaint.
inline Msg MakePaintRect(const xRect& rect) {
  Msg m(ET_PaintRect);
  m.SetParamBlock(0, &rect, sizeof rect);
  return m;
}
inline xRect PaintRect(const Msg& m) {
  xRect rect;
  m.CopyParamBlock(0, &rect, sizeof rect);
  return rect;
}

// ET_ResourceRelease, ET_ResourceRestore, ET_ResourceFileReleased: 0 = entry
// index, carried in a pointer-type slot.
inline Msg MakeResourceEntry(int32_t code, uintptr_t entry) {
  Msg m(code);
  m.SetParamPointer(0, reinterpret_cast<const void*>(entry));
  return m;
}
inline uintptr_t ResourceEntry(const Msg& m) { return m.GetParam(0); }

// ET_DialogClosed: 0 = int 0.
inline Msg MakeDialogClosed() {
  Msg m(ET_DialogClosed);
  m.SetParamLong(0, 0);
  return m;
}

// ET_TimerExpired: 0 = int timer id, 1 = ulong interval in ms.
inline Msg MakeTimerExpired(int32_t timerId, uint32_t intervalMs) {
  Msg m(ET_TimerExpired);
  m.SetParamLong(0, timerId);
  m.SetParamULong(1, intervalMs);
  return m;
}
inline int32_t TimerId(const Msg& m) { return m.GetParamLong(0); }
inline uint32_t TimerInterval(const Msg& m) { return m.GetParamULong(1); }

// ET_CountdownAlarm: 0 = ulong alarm time.
inline Msg MakeCountdownAlarm(uint32_t alarmMs) {
  Msg m(ET_CountdownAlarm);
  m.SetParamULong(0, alarmMs);
  return m;
}
inline uint32_t AlarmTime(const Msg& m) { return m.GetParamULong(0); }

// ET_MouseDown, ET_MouseUp, ET_MouseMove: 0,1 = short x,y in the target's
// coordinates, 2,3 = short x,y on the screen.
inline Msg MakeMouse(int32_t code, xPoint local, xPoint screen) {
  Msg m(code);
  m.SetParamShort(0, local.x);
  m.SetParamShort(1, local.y);
  m.SetParamShort(2, screen.x);
  m.SetParamShort(3, screen.y);
  return m;
}
inline xPoint MouseLocal(const Msg& m) { return xPoint(m.GetParamShort(0), m.GetParamShort(1)); }
inline xPoint MouseScreen(const Msg& m) { return xPoint(m.GetParamShort(2), m.GetParamShort(3)); }

// ET_Key: 0 = short key code (a character, or 16-25 for navigation keys).
inline Msg MakeKey(int16_t key) {
  Msg m(ET_Key);
  m.SetParamShort(0, key);
  return m;
}
inline int16_t Key(const Msg& m) { return m.GetParamShort(0); }

// ET_ButtonPressed, ET_ButtonReleased, ET_ButtonClicked: 0 = int id, 1 = int
// value. ET_ButtonChecked, ET_ButtonUnchecked add 2 = int 1 by the user, 0 by code.
inline Msg MakeButton(int32_t code, int32_t id, int32_t value) {
  Msg m(code);
  m.SetParamLong(0, id);
  m.SetParamLong(1, value);
  return m;
}
inline Msg MakeButtonCheck(int32_t code, int32_t id, int32_t value, int32_t byUser) {
  Msg m = MakeButton(code, id, value);
  m.SetParamLong(2, byUser);
  return m;
}
inline int32_t ButtonId(const Msg& m) { return m.GetParamLong(0); }
inline int32_t ButtonValue(const Msg& m) { return m.GetParamLong(1); }
inline int32_t ButtonByUser(const Msg& m) { return m.GetParamLong(2); }

// ET_ScrollSet: 1 = int new position. ET_ScrollDrag, ET_ScrollDrop: 0 = position.
inline Msg MakeScrollSet(int32_t position) {
  Msg m(ET_ScrollSet);
  m.SetParamLong(1, position);
  return m;
}
inline int32_t ScrollSetPosition(const Msg& m) { return m.GetParamLong(1); }
inline Msg MakeScrollPosition(int32_t code, int32_t position) {
  Msg m(code);
  m.SetParamLong(0, position);
  return m;
}
inline int32_t ScrollPosition(const Msg& m) { return m.GetParamLong(0); }

// ET_CelDone: 0 = short cel index. ET_CelCue adds 1 = short hold count (-1 for ever).
inline Msg MakeCelDone(int16_t cel) {
  Msg m(ET_CelDone);
  m.SetParamShort(0, cel);
  return m;
}
inline Msg MakeCelCue(int16_t cel, int16_t holdCount) {
  Msg m(ET_CelCue);
  m.SetParamShort(0, cel);
  m.SetParamShort(1, holdCount);
  return m;
}
inline int16_t CelIndex(const Msg& m) { return m.GetParamShort(0); }
inline int16_t CelHoldCount(const Msg& m) { return m.GetParamShort(1); }

// ET_SoundStarted, ET_SoundFinished: 0 = int sound entry number.
// ET_SequenceStarted, ET_SequenceFinished: 0 = int sequence number.
// ET_StartList, ET_EndList, ET_ServerCommand: 0 = int kind.
inline Msg MakeInt(int32_t code, int32_t value) {
  Msg m(code);
  m.SetParamLong(0, value);
  return m;
}
inline int32_t IntArg(const Msg& m, int slot = 0) { return m.GetParamLong(slot); }

// ET_ClipStarted, ET_ClipFinished: 0 = short clip id.
inline Msg MakeShort(int32_t code, int16_t value) {
  Msg m(code);
  m.SetParamShort(0, value);
  return m;
}
inline int16_t ShortArg(const Msg& m, int slot = 0) { return m.GetParamShort(slot); }

// ET_AnswerReceived: 0 = ushort answers so far.
inline uint16_t UShortArg(const Msg& m, int slot = 0) { return m.GetParamUShort(slot); }
// The deadlines and times of the protocol's start_* events are ulong slots.
inline uint32_t ULongArg(const Msg& m, int slot = 0) { return m.GetParamULong(slot); }
// Texts of any layout.
inline const char* TextArg(const Msg& m, int slot) { return m.GetParamText(slot); }

// ET_TransferStatus: 0 = status, 1 = target (0 file, 1 memory), 2 = request,
// 3 and 4 by status.
enum TransferStatusCode : int32_t {
  TRANSFER_STARTED = 0,
  TRANSFER_DATA = 1,
  TRANSFER_DONE = 2,
  TRANSFER_ABORTED = 3,
  TRANSFER_ERROR = 4,
  TRANSFER_TIMEOUT = 5,
  TRANSFER_NOT_STARTED = 6,
};
inline Msg MakeTransferStatus(int32_t status, int32_t target, int32_t request) {
  Msg m(ET_TransferStatus);
  m.SetParamLong(0, status);
  m.SetParamLong(1, target);
  m.SetParamLong(2, request);
  return m;
}
inline int32_t TransferStatus(const Msg& m) { return m.GetParamLong(0); }
inline int32_t TransferTarget(const Msg& m) { return m.GetParamLong(1); }
inline int32_t TransferRequest(const Msg& m) { return m.GetParamLong(2); }

// ET_DispatchRequest: 0 host, 1 int port, 2 remote path, 3 local file,
// 4 product code, 5 format version (texts).
inline Msg MakeDispatchRequest(const char* host, int32_t port, const char* remotePath, const char* localFile,
                               const char* product, const char* formatVersion) {
  Msg m(ET_DispatchRequest);
  m.SetParamString(0, host);
  m.SetParamLong(1, port);
  m.SetParamString(2, remotePath);
  m.SetParamString(3, localFile);
  m.SetParamString(4, product);
  m.SetParamString(5, formatVersion);
  return m;
}

// ET_DispatchDone, ET_ChooseRoom: 0 = pointer (the DispatchInfo).
inline Msg MakePointer(int32_t code, const void* pointer) {
  Msg m(code);
  m.SetParamPointer(0, pointer);
  return m;
}
inline void* PointerArg(const Msg& m, int slot = 0) { return m.GetParamPointer(slot); }

// ET_IrcEvent: 0 = sender nick, 1 = short kind, 2-4 per kind.
enum IrcEventKind : int16_t {
  IRC_PRIVATE = 0,
  IRC_CHANNEL_TEXT = 1,
  IRC_REPLY = 2,
  IRC_ERROR_REPLY = 3,
  IRC_JOIN = 5,
  IRC_PART = 6,
  IRC_KICK = 7,
  IRC_QUIT = 10,
};
inline Msg MakeIrcEvent(const char* nick, int16_t kind) {
  Msg m(ET_IrcEvent);
  m.SetParamString(0, nick);
  m.SetParamShort(1, kind);
  return m;
}
inline int16_t IrcEventKindOf(const Msg& m) { return m.GetParamShort(1); }

// ET_IrcConnect: 0 = host, 1 = short port.
inline Msg MakeIrcConnect(const char* host, int16_t port) {
  Msg m(ET_IrcConnect);
  m.SetParamString(0, host);
  m.SetParamShort(1, port);
  return m;
}
// ET_IrcJoin: 0 = host, 1 = ushort port, 2 = channel.
inline Msg MakeIrcJoin(const char* host, uint16_t port, const char* channel) {
  Msg m(ET_IrcJoin);
  m.SetParamString(0, host);
  m.SetParamUShort(1, port);
  m.SetParamString(2, channel);
  return m;
}
// ET_IrcSay: 0 = text (chat to the channel). ET_IrcWhisper: 0 = nick,
// 1 = text, 2 = short, 1 for a private chat line (paced like channel chat),
// absent for a game command.
inline Msg MakeIrcSay(const char* text) {
  Msg m(ET_IrcSay);
  m.SetParamString(0, text);
  return m;
}
inline Msg MakeIrcWhisper(const char* nick, const char* text) {
  Msg m(ET_IrcWhisper);
  m.SetParamString(0, nick);
  m.SetParamString(1, text);
  return m;
}
inline Msg MakeIrcChatWhisper(const char* nick, const char* text) {
  Msg m = MakeIrcWhisper(nick, text);
  m.SetParamShort(2, 1);
  return m;
}
inline bool IrcWhisperIsChat(const Msg& m) { return m.GetParamShort(2) == 1; }

// ET_EnterGameRoom, ET_RoomChosen: 0 = block, the room record. A short slot
// yields a zero-filled record.
inline Msg MakeRecord(int32_t code, const void* record, size_t size) {
  Msg m(code);
  m.SetParamBlock(0, record, size);
  return m;
}
inline size_t CopyRecord(const Msg& m, void* record, size_t size, int slot = 0) {
  return m.CopyParamBlock(slot, record, size);
}

// ET_LogonNow: 0 = int challenge, 1 = text.
inline Msg MakeLogonNow(int32_t challenge, const char* text) {
  Msg m(ET_LogonNow);
  m.SetParamLong(0, challenge);
  m.SetParamString(1, text);
  return m;
}
// ET_ZantLogonRejected: 0 = reason text. ET_PlayerNotFound: 0 = nick.
inline Msg MakeText(int32_t code, const char* text) {
  Msg m(code);
  m.SetParamString(0, text);
  return m;
}

// ET_ChatLine, ET_ChatNotice, ET_ChatSend: 0 = int 0 public / 1 private,
// 1 = a nickname, 2 = the speaker, 3 = text.
inline Msg MakeChat(int32_t code, int32_t isPrivate, const char* nick, const char* speaker, const char* text) {
  Msg m(code);
  m.SetParamLong(0, isPrivate);
  m.SetParamString(1, nick);
  m.SetParamString(2, speaker);
  m.SetParamString(3, text);
  return m;
}
inline int32_t ChatIsPrivate(const Msg& m) { return m.GetParamLong(0); }
inline const char* ChatNick(const Msg& m) { return m.GetParamText(1); }
inline const char* ChatSpeaker(const Msg& m) { return m.GetParamText(2); }
inline const char* ChatText(const Msg& m) { return m.GetParamText(3); }

// ET_ScoreSet: 0 = player, 1 = short score. ET_ScoreGain: 0 = player, 1 = int score.
inline Msg MakeScoreSet(const char* player, int16_t score) {
  Msg m(ET_ScoreSet);
  m.SetParamString(0, player);
  m.SetParamShort(1, score);
  return m;
}
inline Msg MakeScoreGain(const char* player, int32_t gain) {
  Msg m(ET_ScoreGain);
  m.SetParamString(0, player);
  m.SetParamLong(1, gain);
  return m;
}

// ET_Complain: 0 = ulong clock seconds, 1 = int reason 1-3, 2 = player, 3 = text or NONE.
inline Msg MakeComplain(uint32_t clockSeconds, int32_t reason, const char* player, const char* text) {
  Msg m(ET_Complain);
  m.SetParamULong(0, clockSeconds);
  m.SetParamLong(1, reason);
  m.SetParamString(2, player);
  m.SetParamString(3, text);
  return m;
}

// ET_FindPlayer: 0 = int 0, 1 = name.
inline Msg MakeFindPlayer(const char* name) {
  Msg m(ET_FindPlayer);
  m.SetParamLong(0, 0);
  m.SetParamString(1, name);
  return m;
}

}  // namespace EventArgs
