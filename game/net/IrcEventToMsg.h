#pragma once
// Turns an event text of IrcLineConnection into an ET_IrcEvent message.

#include <cstdint>

class Msg;

// Resets `msg`; for a kind the game uses fills it as ET_IrcEvent and returns
// 91, else returns 0 (NICK, CTCP and NOTICE texts give no message).
int32_t IrcEventToMsg(const char* text, Msg& msg);
