#pragma once
// What the screens ask of the game client that owns them: the object typed
// chat commands are sent to, whether the face-off round screen is up, the
// quit request, and the chat box the game room registered. The game client
// installs its own host; until then (and in tests) a default one serves: no
// command target, no face-off, and a close that only marks the quit
// request. Game thread only.

#include <cstdint>

class ChatBox;
class EventHandler;

class ScreenHost {
 public:
  virtual ~ScreenHost() = default;
  // The game client as an event handler (ET_ChatCommand goes there at once), or null.
  virtual EventHandler* CommandTarget() { return nullptr; }
  virtual int16_t IsFaceOffRoundActive() { return 0; }
  // The player asked to leave the game.
  virtual void Close();
  // The chat box of the game room (GameClient::SetChatBox).
  virtual void SetChatBox(ChatBox* box) { chatBox_ = box; }
  virtual ChatBox* GetChatBox() { return chatBox_; }

 private:
  ChatBox* chatBox_ = nullptr;
};

// The installed host (the default one until a host is installed).
ScreenHost* GetScreenHost();
// Installs `host` (not owned); null restores the default.
void SetScreenHost(ScreenHost* host);
