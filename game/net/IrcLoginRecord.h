#pragma once
// What an IRC client needs to register and join; copied whole into the client.

#include <cstdint>

struct IrcLoginRecord {
  char serverName[64];
  int32_t port;
  char nickname[64];
  char userName[64];
  char realName[64];     // the IRC realname field
  char channelName[64];  // without the leading '#'
};
