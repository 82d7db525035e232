/*
 * Builds the room's chat panel in Setup, then runs it by events: keys from the input line, lines
 * and commands to show, and reports from its parts. Enter turns the typed text into an ET_ChatSend
 * that is shown here and then handed to the protocol proxy. The parts start and stop in their own
 * time, so flags gather their answers and the parent is told once the needed ones are in. Setup
 * must come before ET_Start, which does nothing while there is no layer_.
 */
#include "game/screens/room/ChatBox.h"

#include <algorithm>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/media/SharedConstants.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameStatistics.h"
#include "game/net/PlayerDBService.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/presentation/ScreenHost.h"
#include "game/screens/presentation/ScreenTextWidth.h"
#include "game/screens/room/ChatInputLine.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonStyle.h"
#include "game/screens/widgets/DragHandle.h"
#include "game/screens/widgets/FadingTextList.h"
#include "game/screens/widgets/ScrollBarControl.h"
#include "game/screens/widgets/TextEntryBuffer.h"

namespace {
constexpr ChatLayout kLargeLayout{12, 73, 75, 77, 79, 87, 91, 89, 81, 83, 42, 44};
constexpr ChatLayout kMediumLayout{10, 46, 48, 50, 52, 60, 64, 62, 54, 56, 42, 44};
constexpr ChatLayout kSmallLayout{10, 1, 3, 5, 7, 15, 19, 17, 9, 11, 38, 40};
constexpr int16_t kLastResizedField = 192;
constexpr int16_t kControlsLabelStyle = 450;
constexpr int32_t kUpLabelStyle = 400, kUpOff = 28, kUpOn = 30;
constexpr int32_t kDownLabelStyle = 410, kDownOff = 32, kDownOn = 34;
constexpr int32_t kSliderLabelStyle = 2550, kThumbFrame = 100, kSliderKept = 100;
constexpr int16_t kDragSquare = 10;
constexpr int32_t kNewestRow = 9999;
}  // namespace

const xColor ChatBox::kPublicColour(255, 255, 0);
const xColor ChatBox::kPrivateColour(255, 0, 0);
const xColor ChatBox::kActionColour(255, 0, 255);
const xColor ChatBox::kBotColour(0, 255, 0);

// Both sides must reach a size: 1280 x 720 is wide enough for the large layout but too low, so it
// gets the medium one.
const ChatLayout& ChooseChatLayout(int width, int height) {
  if (width >= 1024 && height >= 768) return kLargeLayout;
  if (width >= 800 && height >= 600) return kMediumLayout;
  return kSmallLayout;
}

ChatBox::ChatBox(EventHandler* parent) : EventHandler(parent) { ChatLog::Touch(); }

// The host may have been given another chat box since, so its pointer is cleared only while it
// names this one. The parts start as null, so a box that never ran Setup has none to delete.
ChatBox::~ChatBox() {
  if (GetScreenHost()->GetChatBox() == this) GetScreenHost()->SetChatBox(nullptr);
  delete controls_;
  delete handle_;
  delete input_;
  delete history_;
  delete layer_;
  delete statistics_;
  delete protocol_;
  delete players_;
  // The log closes with the chat box (ChatLog), so a rebuilt chat box can open it again.
}

int16_t ChatBox::InputLimit(int32_t frameWidth, int32_t xWidth) {
  // The input holds at most 261 characters, and a font that gives "x" no
  // width must not be divided by.
  if (xWidth <= 0) return TextEntryBuffer::kCapacity;
  // A frame 300 wide and an "x" 7 wide give 42 characters; a frame 3000 wide would give 428 and is
  // held at 261. The clamp comes before the narrowing to int16_t.
  return static_cast<int16_t>(std::clamp<int32_t>(frameWidth / xWidth, 0, TextEntryBuffer::kCapacity));
}

// The order matters: the picture is loaded before its frame rectangles are read, the layout is
// chosen before its frames are used, and the text fields get their sizes before "x" is measured
// for the input's limit.
void ChatBox::Setup(int16_t depth) {
  depth_ = depth;
  players_ = xMadeOrRaise(new (std::nothrow) PlayerDBService(this, false));
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  statistics_ = xMadeOrRaise(new (std::nothrow) GameStatistics(this, false));
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  CenterOnScreen(1024, 768);

  const xRect screen = ::GetScreenBounds();
  layout_ = &ChooseChatLayout(screen.Width(), screen.Height());
  StyledTextFields* fields = GetStyledTextFields();
  if (fields && screen.Width() > 640) {
    // The text fields' interface sets the first, third and fourth size.
    for (int16_t f = kInputTextField; f <= kLastResizedField; ++f) {
      // Fields 182 to 192, the input and the first ten history rows, take the size of field 193.
      fields->SetSize(f, fields->GetSize(kSizeSourceField));
      const TextField* source = fields->Field(kSizeSourceField);
      if (source) fields->SetFontSize2(f, source->sizes[2], source->sizes[3]);
    }
  }

  ButtonStyle* style = GetButtonStyle(kControlsStyle);
  style->SetPictureId(kPicture);
  style->SetStateFrames(layout_->controlsOffFrame, layout_->controlsOnFrame, -1, -1, -1, -1);
  // A light label: the art is dark, and mid grey reads on no ground at 4.5:1.
  style->SetLabelStyle(5, screen.Width() < 641 ? 12 : 14, 0, xColor(0xDD, 0xDD, 0xDD), 1);
  style->SetState5LabelOffset(xPoint(2, 2));
  style->SetState3LabelOffset(xPoint(0, -1));
  controls_ = xMadeOrRaise(new (std::nothrow) ButtonControl(this));
  controls_->Setup(layout_->controlsBaseFrame, kControlsLabelStyle, "Controls", kControlsStyle, ButtonControl::kPush,
                   depth_ + 99);

  const int16_t frameWidth = layer_->GetFrameRect(layout_->inputFrame).Width();
  int16_t xWidth = 0;
  if (fields) {
    ScreenTextWidth measure(fields->GetFamily(kInputTextField), fields->GetSize(kInputTextField), 1);
    xWidth = measure.Width("x");
  }
  maxInput_ = InputLimit(frameWidth, xWidth);

  history_ = xMadeOrRaise(new (std::nothrow) FadingTextList(this));
  const int32_t rows = layout_->visibleRows;
  // The history uses fields 183 to 182 + rows, so 12 rows end at 194, just below the room name's
  // field 195. The visible rows count towards the 200, which leaves 200 - 12 = 188.
  history_->Create(kFirstHistoryField, kInputTextField + rows, kPicture, layout_->historyBackgroundFrame, 0,
                   layout_->historyTextFrame, kHistoryRows - rows, 1, depth_ + 1, 1);
  history_->AddScrollButtons(kPicture, layout_->scrollUpFrame, kUpLabelStyle, kUpOff, kUpOn, layout_->scrollDownFrame,
                             kDownLabelStyle, kDownOff, kDownOn);
  history_->AddSlider(kPicture, layout_->sliderFrame, kSliderLabelStyle, 0, 0, kThumbFrame, kSliderKept);

  input_ = xMadeOrRaise(new (std::nothrow) ChatInputLine(this));
  input_->Create(layout_->inputFrame, kInputTextField, kPicture, maxInput_, static_cast<int16_t>(depth_ + 1));

  const xRect art = layer_->GetFrameRect(layout_->historyBackgroundFrame);
  handle_ = xMadeOrRaise(new (std::nothrow) DragHandle(this));
  handle_->SetRegion(xRect(art.left, art.top, static_cast<int16_t>(art.left + kDragSquare),
                           static_cast<int16_t>(art.top + kDragSquare)));
}

const char* ChatBox::OwnNick() const { return protocol_ ? protocol_->GetOwnNick() : ""; }
const char* ChatBox::BotNick() const { return protocol_ ? protocol_->GetBotNick() : ""; }

// The ready flags are cleared before the parts are told to start, so answers from an earlier run
// no longer count.
void ChatBox::Start() {
  SetActive(1);
  stopping_ = 0;
  layer_->HideCel(0);
  layer_->HideCel(1);
  layer_->ShowCel(0, layout_->cel0Frame, kEntryHoldAtEnd, depth_, kCelRate, xPoint());
  layer_->ShowCel(1, layout_->cel1Frame, kEntryHoldAtEnd, depth_, kCelRate, xPoint());
  layer_->SetText(kRoomNameField, protocol_->GetRoomName());
  historyReady_ = inputReady_ = artReady_ = allReady_ = 0;
  PostEventCode(history_, ET_Start);
  PostEventCode(input_, ET_Start);
  PostEventCode(input_, ET_EnableInput);
  PostEventCode(input_, ET_TakeFocus);
  PostEventCode(protocol_, ET_Start);
  PostEventCode(players_, ET_Start);
  PostEventCode(controls_, ET_Start);
}

// Only the history and the input are waited for; the answers of the other three are not counted.
// HandleEvent takes an ET_Stopped into account only while stopping_ is set.
void ChatBox::Stop() {
  historyReady_ = inputReady_ = artReady_ = allReady_ = 0;
  historyStopped_ = inputStopped_ = 0;
  stopping_ = 1;
  PostEventCode(input_, ET_Stop);
  PostEventCode(history_, ET_Stop);
  PostEventCode(protocol_, ET_Stop);
  PostEventCode(players_, ET_Stop);
  PostEventCode(controls_, ET_Stop);
}

// allReady_ makes this a single report for each start: a later ET_Started finds it set and posts
// nothing more.
void ChatBox::CheckReady() {
  if (allReady_ || !historyReady_ || !inputReady_ || !artReady_) return;
  allReady_ = 1;
  PostEventCode(GetParent(), ET_Started);
}

// Reading empties the input, so call this once for each line. Without an input the text stays
// empty, which OnKey takes as nothing to send. Kind 0 marks the line as public.
void ChatBox::MakeChatSend(Msg& event) {
  char text[ChatInputLine::kMaxLine + 1] = {};
  if (input_) {
    input_->GetText(text, sizeof text);
    input_->Buffer().Clear();
  }
  event = EventArgs::MakeChat(ET_ChatSend, 0, "ip0", OwnNick(), text);
}

void ChatBox::OnKey(int16_t key) {
  // A page keeps one row of the old view in sight: 12 visible rows scroll by 11. The floor of 1
  // keeps the page keys moving when only one row is visible.
  const int32_t page = std::max(history_->GetVisibleRows() - 1, 1);
  switch (key) {
    case 9:
      // Tab moves the focus on purpose, so the loss that follows must not be answered by taking
      // the focus back, even with text still in the input.
      focusKept_ = 0;
      SendEventCode(input_, ET_NextFocus);
      skipNextFocusLoss_ = 1;
      break;
    case 13: {
      history_->ScrollDown(kNewestRow);
      Msg send;
      MakeChatSend(send);
      if (!*EventArgs::ChatText(send)) break;
      // The line has to be shown here, because ShowLine drops the player's own lines when they
      // arrive as ET_ChatLine.
      ShowLine(send);
      SendEvent(protocol_, send);
      // Unsent text had held the focus here (OnFocusLost); with the line gone, the focus moves on.
      if (focusKept_) {
        SendEventCode(input_, ET_NextFocus);
        focusKept_ = 0;
        skipNextFocusLoss_ = 1;
      }
      break;
    }
    case KEY_UP:
      history_->ScrollUp(1);
      break;
    case KEY_DOWN:
      history_->ScrollDown(1);
      break;
    case KEY_PAGE_UP:
      history_->ScrollUp(page);
      break;
    case KEY_PAGE_DOWN:
      history_->ScrollDown(page);
      break;
    default:
      break;
  }
}

void ChatBox::OnFocusLost() {
  if (skipNextFocusLoss_) {
    skipNextFocusLoss_ = 0;
    return;
  }
  // Unsent text pulls the focus back, and focusKept_ records that a move is still due once Enter
  // has sent the line.
  if (input_->GetTextLength() > 0) {
    SendEventCode(input_, ET_TakeFocus);
    focusKept_ = 1;
  }
}

int ChatBox::HandleEvent(Msg& event) {
  EventHandler* sender = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      if (layer_) Start();
      break;
    case ET_Started:
      if (sender == history_) historyReady_ = 1;
      if (sender == input_) inputReady_ = 1;
      // The art reports through an event the box posts to itself when cel 0 gives its cue
      // (ET_CelCue below).
      if (sender == this) artReady_ = 1;
      CheckReady();
      break;
    case ET_Stop:
      if (layer_) Stop();
      break;
    case ET_Stopped:
      if (!stopping_) break;
      if (sender == history_) historyStopped_ = 1;
      if (sender == input_) inputStopped_ = 1;
      if (historyStopped_ && inputStopped_) {
        stopping_ = 0;
        PostEventCode(GetParent(), ET_Stopped);
        layer_->HideCel(-1);
        SetActive(0);
      }
      break;
    case ET_CelCue:
      if (sender == layer_ && EventArgs::CelIndex(event) == 0) PostEventCode(this, ET_Started);
      break;
    case ET_Key:
      if (sender == input_) OnKey(EventArgs::Key(event));
      break;
    case ET_TakeFocus:
      if (input_) SendEventCode(input_, ET_TakeFocus);
      break;
    case ET_FocusLost:
      if (sender == input_) OnFocusLost();
      break;
    case ET_ButtonClicked:
      if (sender == controls_) PostEventCode(GetParent(), ET_ShowControlPanel);
      break;
    case ET_ChatLine:
    case ET_ChatNotice:
    case ET_ChatSend:
      ShowLine(event);
      break;
    case ET_ChatCommand:
      OnCommand(event);
      break;
    default:
      break;
  }
  // Handled events go on to the base class too; no case above keeps one back.
  return EventHandler::HandleEvent(event);
}
