#pragma once
// The game room's chat panel: a history of the last 200 chat rows (a fading
// list with a scroll bar), a one-line chat input, a "Controls" button that
// opens the control panel (ET_ShowControlPanel to the parent), an ignore
// list and an optional log file. The player's own lines go to the room's
// channel through the chat box's protocol proxy; lines of other players, of
// the room's bot and local notices arrive as ET_ChatLine and ET_ChatNotice
// and are formatted, coloured and added to the history. Typed commands come
// back from the game client as ET_ChatCommand (kinds 3 to 8 and 11 are the
// chat box's).
//
// Colours: public lines yellow, private red, actions magenta, the bot and
// notices green; statistics green in family 3, size 12. The chat box posts
// ET_Started once its art, history and input are up and ET_Stopped once
// history and input are down. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xColor.h"
#include "game/screens/room/ChatLog.h"

class ButtonControl;
class ChatInputLine;
class DragHandle;
class FadingTextList;
class GameProtocol;
class GameStatistics;
class PictureLayer;
class PlayerDBService;

// The frames and sizes the chat box takes from the size of the screen.
struct ChatLayout {
  int16_t visibleRows;
  int16_t historyTextFrame;
  int16_t inputFrame;
  int16_t scrollUpFrame;
  int16_t scrollDownFrame;
  int16_t historyBackgroundFrame;
  int16_t cel0Frame;
  int16_t cel1Frame;
  int16_t sliderFrame;
  int16_t controlsBaseFrame;
  int16_t controlsOffFrame;
  int16_t controlsOnFrame;
};
// The layout of a screen of that size (1024 x 768, 800 x 600, or smaller).
const ChatLayout& ChooseChatLayout(int width, int height);

class ChatBox : public EventHandler {
 public:
  static constexpr int32_t kPicture = 10000;
  static constexpr int32_t kHistoryRows = 200;
  static constexpr int16_t kInputTextField = 182;
  static constexpr int16_t kFirstHistoryField = 183;
  static constexpr int16_t kSizeSourceField = 193;
  static constexpr int16_t kRoomNameField = 195;
  static constexpr const char* kControlsStyle = "ChatBoxUIControlButton";
  static constexpr const char* kBotName = "Zoroziz";
  static constexpr const char* kActionMarker = "<<-action->>";
  static const xColor kPublicColour, kPrivateColour, kActionColour, kBotColour;

  explicit ChatBox(EventHandler* parent);
  ~ChatBox() override;

  int HandleEvent(Msg& event) override;

  // Beside the handler's own Setup (flags and bounds), not in place of it.
  using EventHandler::Setup;
  void Setup(int16_t depth);
  // Formats and adds the line of an ET_ChatLine, ET_ChatNotice or ET_ChatSend.
  void ShowLine(const Msg& event);
  // Takes (and empties) the input's text into an ET_ChatSend of the player's own.
  void MakeChatSend(Msg& event);
  // 1 when the nickname is ignored now, 0 when not (or empty).
  int ToggleIgnore(const char* nick);
  bool IsIgnored(const char* nick) const;

  const ChatLayout& Layout() const { return *layout_; }
  int16_t GetMaxInputLength() const { return maxInput_; }
  // How many characters the input takes: as many "x" as fit in its frame,
  // at most the entry's 261, and all 261 when "x" has no width.
  static int16_t InputLimit(int32_t frameWidth, int32_t xWidth);
  bool IsLogging() const { return log_.IsOpen(); }
  int16_t IsAllReady() const { return allReady_; }
  FadingTextList* History() const { return history_; }
  ChatInputLine* Input() const { return input_; }
  ButtonControl* Controls() const { return controls_; }
  DragHandle* Handle() const { return handle_; }
  PictureLayer* Layer() const { return layer_; }
  GameProtocol* Protocol() const { return protocol_; }

 private:
  void Start();
  void Stop();
  void OnKey(int16_t key);
  void OnFocusLost();
  void OnCommand(const Msg& command);
  void Notice(const char* text);
  void Ignore(const char* name);
  void Log(int32_t how);
  void Save(int32_t thenLog);
  void PrivateMessage(const char* name, const char* text);
  void Action(const char* text);
  void Statistics(const char* word);
  void AddLine(const xColor& colour, const char* text);
  xString NameOf(const char* nick) const;
  const char* OwnNick() const;
  const char* BotNick() const;
  void CheckReady();

  PlayerDBService* players_ = nullptr;
  GameProtocol* protocol_ = nullptr;
  GameStatistics* statistics_ = nullptr;
  PictureLayer* layer_ = nullptr;
  FadingTextList* history_ = nullptr;
  ChatInputLine* input_ = nullptr;
  DragHandle* handle_ = nullptr;
  ButtonControl* controls_ = nullptr;
  const ChatLayout* layout_ = nullptr;
  int16_t focusKept_ = 0;
  int16_t skipNextFocusLoss_ = 0;
  int16_t historyReady_ = 0, inputReady_ = 0, artReady_ = 0, allReady_ = 0;
  int16_t historyStopped_ = 0, inputStopped_ = 0, stopping_ = 0;
  int16_t depth_ = 0;
  int16_t maxInput_ = 0;
  ChatLog log_;
  xVector<xString> ignored_;
};
