/*
 * Drives one IRC connection through its states: stopped, idle, registered and in a channel, with a
 * busy state for each step that waits on the server. Requests from the queue and lines from the
 * server both end in HandleMessage, which moves the state and posts the outcome to the parent. A
 * request that needs other steps first is put back in the queue while the client takes the next
 * step towards it. Open has to come before ET_Start, since it makes the connection and the timer
 * the later steps use. Steps that fail or come in the wrong state mostly end in ERR_IRC_LOST.
 */
#include "game/net/IrcClient.h"

#include <arpa/inet.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "duvo/core/EventArgs.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xTimerService.h"
#include "plat/socket.h"
#include "plat/trace.h"

namespace {
// Cuts the text to fit and always terminates it; null gives an empty text.
void copyText(char* field, size_t size, const char* text) { std::snprintf(field, size, "%s", text ? text : ""); }
}  // namespace

IrcClient::IrcClient(EventHandler* parent) : EventHandler(parent) {}

IrcClient::~IrcClient() {
  delete timer_;
  timer_ = nullptr;
  // Given up while still on a server (the game rebuilding after a lost
  // room): it quits, so the others see it leave rather than drop.
  if (connection_ && connection_->IsConnected() && state_ >= kRegistered && state_ != kQuitting)
    (void)xGuard([&] {
      connection_->SendFormatted("QUIT");
      connection_->AwaitPeerClose(kQuitLingerMs);
    });
  connection_.reset();
}

void IrcClient::Open(const IrcLoginRecord& login) {
  state_ = kStopped;
  lastConnected_ = 0;
  connection_ = std::make_unique<IrcLineConnection>();
  connection_->Startup();
  login_ = login;
  // The record comes from the caller, so its nickname is terminated before it is read as text.
  login_.nickname[sizeof login_.nickname - 1] = '\0';
  if (login_.nickname[0] == '\0') MakeDefaultNick(login_.nickname, sizeof login_.nickname);
  // Kept apart from login_.nickname, which changes when the name is in use: each variant is built
  // from this one.
  copyText(openedNick_, sizeof openedNick_, login_.nickname);
  nickVariant_ = 0;
  if (!timer_) timer_ = new xTimerService(this);
}

// The nickname can differ from the one given to Open once a variant has been tried. The returned
// pointer is the client's own field; the buffer is optional.
const char* IrcClient::GetNick(char* buffer, int size) {
  if (buffer && size > 0) copyText(buffer, static_cast<size_t>(size), login_.nickname);
  return login_.nickname;
}

// In these four states the client waits for the server, and execute leaves the event queue alone.
bool IrcClient::IsBusy() const {
  return state_ == kRegistering || state_ == kQuitting || state_ == kJoining || state_ == kParting;
}

const char* IrcClient::MakeDefaultNick(char* buffer, int size) {
  static char nick[48];
  char number[32];
  // The platform gives the address in network order; the number reads it
  // with its first byte the most significant (192.0.2.2 is 3221225986).
  std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(ntohl(plat::localIPv4Address())));
  // "ip" and at most the last 10 digits: nicknames of 12 characters.
  size_t n = std::strlen(number);
  std::snprintf(nick, sizeof nick, "ip%s", n > 10 ? number + n - 10 : number);
  if (buffer && size > 0) copyText(buffer, static_cast<size_t>(size), nick);
  return nick;
}

// Starts the time-out afresh, so each step of a transition gets the full time and not what the
// step before left over.
void IrcClient::armTimer() {
  if (!timer_) return;
  timer_->Clear(0);
  timer_->Set(0, kTransitionTimeoutMs, 0);
}

void IrcClient::clearTimer() {
  if (timer_) timer_->Clear(0);
}

// Takes a step towards a request that cannot be met yet. The request goes to the head of the queue
// and the end-of-batch mark in front of it; then the step is sent directly. The request is handled
// again once the step's transition is over. Stopping in a channel takes three passes: the first
// parts, the second quits, and the third finds the client idle and stops it.
void IrcClient::requeue(const Msg& event, const Msg& step) {
  InsertHeadEventQueue(event);
  InsertHeadEventQueue(Msg(ET_EndOfBatch));
  Msg s = step;
  SendEvent(this, s);
}

// Parameters 0 and 1 are server and port in both ET_IrcConnect and ET_IrcJoin, so the test serves
// both.
bool IrcClient::sameServer(const Msg& event) const {
  return strcasecmp(event.GetParamText(0), login_.serverName) == 0 &&
         event.GetParamUShort(1) == static_cast<uint16_t>(login_.port);
}

bool IrcClient::isOwnNick(const char* nick) const { return strcasecmp(nick, login_.nickname) == 0; }

bool IrcClient::tryAnotherNick() {
  // "_2" to "_9" after the nickname: no other address's default nickname
  // (digits alone after "ip") can be one of them.
  static_assert(kNickVariants <= 8, "one digit after the underscore");
  if (nickVariant_ >= kNickVariants) return false;
  ++nickVariant_;
  // The name is cut to leave room for the underscore, the digit and the terminator. The first
  // variant adds '1' + 1, which is "_2"; the next is "_3" on the opened name, not on the previous
  // variant.
  std::snprintf(login_.nickname, sizeof login_.nickname, "%.*s_%c", static_cast<int>(sizeof login_.nickname) - 3,
                openedNick_, static_cast<char>('1' + nickVariant_));
  plat::debugTracef("IrcClient: the nickname %s is in use; trying %s", openedNick_, login_.nickname);
  connection_->SendFormatted("NICK %s", login_.nickname);
  armTimer();
  return true;
}

int IrcClient::ReceiveEvent(Msg& event) {
  // A busy client leaves its queue alone until the transition ends, so the
  // transition's own time-out must not wait there: it is handled at once.
  if (event.GetCode() == ET_TimerExpired && IsBusy()) {
    timedOut_ = true;  // raised by the poll, once the timer's own step is done
    return 1;
  }
  return EventHandler::ReceiveEvent(event);
}

// One poll: the queue or, while busy, just the timer; then changes of the socket, waiting chat and
// received lines.
void IrcClient::execute() {
  if (connection_) connection_->TakeError();
  if (!IsBusy()) {
    EventHandler::execute();
  } else if (timer_) {
    // An expiry comes back through ReceiveEvent, which sets timedOut_.
    timer_->execute();
    if (timedOut_) {
      // Reset before raising, so one expiry is not raised again at the next poll.
      timedOut_ = false;
      xThrow(ERR_IRC_LOST);
      return;
    }
  }
  if (state_ != kStopped && connection_) {
    int16_t connected = connection_->IsConnected() ? 1 : 0;
    // Only a change is reported. Open sets the last value to 0, so the first successful connect
    // counts as one.
    if (connected != lastConnected_) {
      lastConnected_ = connected;
      // Sent, not posted: while registering or quitting the queue is not served, and the event
      // that moves the transition on would wait in it.
      SendEventCode(this, connected ? ET_IrcSocketUp : ET_IrcSocketDown);
    }
  }
  flushChat();
  readLines();
}

// The prefix is "#" for a channel and empty for a person. The line joins the chat queue and leaves
// at once if the queue lets it; when the queue is full the line is dropped with a trace.
void IrcClient::sendChat(const char* prefix, const char* target, const char* text) {
  char line[IrcLineConnection::kEventSize];
  std::snprintf(line, sizeof line, "PRIVMSG %s%s :%s", prefix, target, text);
  if (!chat_.Push(line)) plat::debugTracef("IrcClient: %zu chat lines wait already; one dropped", chat_.Waiting());
  flushChat();
}

void IrcClient::flushChat() {
  // Chat waits only for the channel it was typed in.
  if (state_ != kInChannel) {
    chat_.Clear();
    return;
  }
  xString line;
  while (chat_.PopReady(&line)) connection_->SendFormatted("%s", line.c_str());
}

void IrcClient::readLines() {
  if (!connection_) return;
  // Lines of one burst go out at most as fast as the parent's queue takes
  // them; the rest stay in the receive queue for the next step.
  int32_t room = EventHandler::kMaxCapacity - kParentQueueReserve;
  // Events already waiting at the parent take up room too; at zero or below nothing is read in
  // this step.
  if (GetParent()) room -= GetParent()->GetEventQueueCount();
  while (room > 0) {
    // Built where the parent keeps its next event: most lines are posted there.
    EventHandler::PostSlot slot(GetParent());
    Msg& msg = slot.message();
    const IrcLineConnection::Read read = connection_->ReadMessage(msg);
    if (read == IrcLineConnection::kNoEvent) break;
    if (read == IrcLineConnection::kMessage) {
      HandleMessage(msg);
      // Counted even when HandleMessage posts nothing to the parent, so the estimate stays on the
      // careful side.
      --room;
    }
  }
}

int IrcClient::HandleEvent(Msg& event) { return HandleMessage(event); }

// Handles requests and server events alike. Returns 1 for a code it knows and 0 for others; a step
// that does not fit the state raises an error.
int IrcClient::HandleMessage(Msg& event) {
  switch (event.GetCode()) {
    case ET_Start:
      if (state_ != kStopped) return xThrow(ERR_IRC_LOST);
      state_ = kIdle;
      PostEventCode(GetParent(), ET_Started);
      return 1;
    case ET_Stop:
      if (state_ == kIdle) {
        state_ = kStopped;
        PostEventCode(GetParent(), ET_Stopped);
      } else if (state_ == kRegistered) {
        requeue(event, Msg(ET_IrcQuit));
      } else if (state_ == kInChannel) {
        requeue(event, Msg(ET_IrcPart));
      } else {
        return xThrow(ERR_IRC_LOST);
      }
      return 1;
    case ET_TimerExpired:
      return xThrow(ERR_IRC_LOST);
    case ET_IrcConnect:
      if (state_ == kIdle) {
        state_ = kRegistering;
        copyText(login_.serverName, sizeof login_.serverName, event.GetParamText(0));
        login_.port = event.GetParamUShort(1);
        armTimer();
        connection_->Connect(login_.serverName, static_cast<uint16_t>(login_.port));
      } else if (state_ == kRegistered) {
        // Already registered there: the parent gets its answer without a new connection. For
        // another server the client quits first, and the request then connects from idle.
        if (sameServer(event)) {
          PostEventCode(GetParent(), ET_IrcRegistered);
        } else {
          requeue(event, Msg(ET_IrcQuit));
        }
      } else if (state_ == kInChannel) {
        // Parts first even when the server is the same; the repeated request then finds the client
        // registered and is answered at once.
        requeue(event, Msg(ET_IrcPart));
      } else {
        return xThrow(ERR_IRC_LOST);
      }
      return 1;
    case ET_IrcSocketUp:
      if (state_ != kRegistering) return xThrow(ERR_IRC_LOST);
      connection_->SendFormatted("NICK %s", login_.nickname);
      connection_->SendFormatted("USER %s * * %s", login_.userName, login_.realName);
      armTimer();
      return 1;
    case ET_IrcSocketDown:
      // The socket may close only after a QUIT; at any other time the connection is lost.
      if (state_ != kQuitting) return xThrow(ERR_IRC_LOST);
      clearTimer();
      state_ = kIdle;
      PostEventCode(GetParent(), ET_IrcClosed);
      return 1;
    case ET_IrcQuit:
      if (state_ == kRegistered) {
        state_ = kQuitting;
        connection_->SendFormatted("QUIT");
        armTimer();
      } else if (state_ == kInChannel) {
        requeue(event, Msg(ET_IrcPart));
      } else {
        return xThrow(ERR_IRC_LOST);
      }
      return 1;
    case ET_IrcJoin: {
      // The same request under the connect code, for when the client is not yet on the right
      // server. From idle it connects while the join waits; once registered, the join comes round
      // again and sends JOIN.
      Msg asConnect = event;
      asConnect.SetCode(ET_IrcConnect);
      if (state_ == kIdle) {
        requeue(event, asConnect);
      } else if (state_ == kRegistered) {
        if (sameServer(event)) {
          state_ = kJoining;
          copyText(login_.channelName, sizeof login_.channelName, event.GetParamText(2));
          connection_->SendFormatted("JOIN #%s", login_.channelName);
          armTimer();
        } else {
          requeue(event, asConnect);
        }
      } else if (state_ == kInChannel) {
        if (sameServer(event) && strcasecmp(event.GetParamText(2), login_.channelName) == 0) {
          PostEventCode(GetParent(), ET_IrcJoined);
        } else {
          requeue(event, Msg(ET_IrcPart));
        }
      } else {
        return xThrow(ERR_IRC_LOST);
      }
      return 1;
    }
    case ET_IrcPart:
      if (state_ != kInChannel) return xThrow(ERR_IRC_LOST);
      state_ = kParting;
      connection_->SendFormatted("PART #%s", login_.channelName);
      armTimer();
      return 1;
    case ET_IrcSay:
      // Outside a channel the text is dropped without an error.
      if (state_ == kInChannel) sendChat("#", login_.channelName, event.GetParamText(0));
      return 1;
    case ET_IrcWhisper:
      if (state_ != kInChannel) return 1;
      if (EventArgs::IrcWhisperIsChat(event)) {
        sendChat("", event.GetParamText(0), event.GetParamText(1));
      } else {
        // Game commands go out at once, ahead of any chat that waits.
        connection_->SendFormatted("PRIVMSG %s :%s", event.GetParamText(0), event.GetParamText(1));
      }
      return 1;
    case ET_IrcEvent: {
      int16_t kind = EventArgs::IrcEventKindOf(event);
      const char* sender = event.GetParamText(0);
      if (kind == EventArgs::IRC_ERROR_REPLY) {
        // A nickname in use is forgiven only while registering and while variants remain; other
        // error replies end the connection.
        if (event.GetParamLong(2) == kNickInUse && state_ == kRegistering && tryAnotherNick()) return 1;
        return xThrow(ERR_IRC_LOST);
      }
      // Reply 255 is taken as the end of registration; earlier replies are passed over.
      if (kind == EventArgs::IRC_REPLY && event.GetParamLong(2) == 255 && state_ == kRegistering) {
        clearTimer();
        state_ = kRegistered;
        PostEventCode(GetParent(), ET_IrcRegistered);
      } else if (state_ == kRegistered || state_ == kInChannel) {
        // Leaving that the client did not ask for, by part, kick or quit, counts as losing the
        // room. Other events go on to the parent.
        if ((kind == EventArgs::IRC_PART && isOwnNick(sender)) ||
            (kind == EventArgs::IRC_KICK && isOwnNick(event.GetParamText(2))) ||
            (kind == EventArgs::IRC_QUIT && isOwnNick(sender)))
          return xThrow(ERR_IRC_LOST);
        PostEvent(GetParent(), event);
      } else if (kind == EventArgs::IRC_JOIN && state_ == kJoining) {
        // Others may join at the same moment, so only the client's own nickname with the requested
        // channel completes the step. Events that do not complete a transition are not passed to
        // the parent.
        if (isOwnNick(sender) && strcasecmp(event.GetParamText(2), login_.channelName) == 0) {
          clearTimer();
          state_ = kInChannel;
          PostEventCode(GetParent(), ET_IrcJoined);
        }
      } else if (kind == EventArgs::IRC_PART && state_ == kParting) {
        if (isOwnNick(sender) && strcasecmp(event.GetParamText(2), login_.channelName) == 0) {
          clearTimer();
          state_ = kRegistered;
          PostEventCode(GetParent(), ET_IrcParted);
        }
      }
      return 1;
    }
    default:
      return 0;
  }
}
