/*
 * Fills one settings record from the client INI through the services object and returns it by
 * value. Each key has its own fallback, so an INI without any of them still gives a complete
 * record. The [GameRoom] keys are read whatever GotoGameRoom says.
 */
#include "game/startup/ClientIniSettings.h"

#include "game/core/GameClientServices.h"

ClientIniSettings ReadClientIniSettings(const GameClientServices& ini) {
  ClientIniSettings s;
  s.listServerName = ini.ReadIniString("GameListServer", "ServerName", "");
  s.listServerPassword = ini.ReadIniString("GameListServer", "ServerPassword", "");
  s.listServerPort = ini.ReadIniInt("GameListServer", "ServerPort", 0);
  s.listChannelName = ini.ReadIniString("GameListServer", "ChannelName", "");
  s.listChannelPassword = ini.ReadIniString("GameListServer", "ChannelPassword", "");
  s.listBotNick = ini.ReadIniString("GameListServer", "ZoroZizNickname", "");
  // The fallback given here is what counts when the key is absent, because the read replaces the
  // member's initial value.
  s.dispatchHost = ini.ReadIniString("DispatchServer", "HTTPServerName", ClientIniSettings::kDefaultDispatchHost);
  s.dispatchPort = ini.ReadIniInt("DispatchServer", "HTTPServerPort", 80);
  s.dispatchFile = ini.ReadIniString("DispatchServer", "DispatchFile", ClientIniSettings::kDefaultDispatchFile);
  s.productId = ini.ReadIniString("DispatchServer", "ProductID", "ZNT");
  s.gotoGameRoom = ini.ReadIniInt("Client", "GotoGameRoom", 0);
  s.noSoundSupport = ini.ReadIniInt("Client", "NoSoundSupport", 0);
  GameRoomRecord& room = s.gameRoom;
  // Cleared before the copies, so fields of the record that no key fills do not keep old contents.
  room.Clear();
  CopyRoomText(room.roomName, ini.ReadIniString("GameRoom", "GameRoomName", "").c_str());
  CopyRoomText(room.roomPassword, ini.ReadIniString("GameRoom", "GameRoomPassword", "").c_str());
  CopyRoomText(room.serverName, ini.ReadIniString("GameRoom", "ServerName", "").c_str());
  CopyRoomText(room.serverPassword, ini.ReadIniString("GameRoom", "ServerPassword", "").c_str());
  // Cut to 16 bits without a range check: 70000 would be stored as 4464.
  room.port = static_cast<uint16_t>(ini.ReadIniInt("GameRoom", "ServerPort", 0));
  CopyRoomText(room.channelName, ini.ReadIniString("GameRoom", "ChannelName", "").c_str());
  CopyRoomText(room.channelPassword, ini.ReadIniString("GameRoom", "ChannelPassword", "").c_str());
  CopyRoomText(room.botNick, ini.ReadIniString("GameRoom", "ZoroZizNickname", "").c_str());
  return s;
}
