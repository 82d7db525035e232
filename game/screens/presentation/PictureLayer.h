#pragma once
// Everything the game shows goes through picture layers. A layer owns one
// picture (an 'off4' sprite set found through the resource manager) and one
// animation list of up to 100 numbered cels, and places what its cels show
// into a sprite scene. Screens show a cel (a run of consecutive frames at a
// depth, speed and position), hide it, release it from a hold, put text into
// the text fields, and hear from the layer when a cel has ended (ET_CelDone
// 65, argument 0 = the cel) or reached its cue (ET_CelCue 66, argument 1 =
// its hold count, -1 for ever), both posted to the layer's parent.
//
// The first layer made is the master: it opens the game's main window, the
// screen scene over the whole window and the game's one StyledTextFields,
// updates the screen scene every step and repaints the window on request.
// It must be loaded before any other layer and outlive them all.
//
// A missing picture never stops the game: the layer shows nothing and
// answers every ShowCel at once. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xColor.h"
#include "plat/types.h"

class AnimationList;
class GameWindow;
class SpriteImage;
class SpriteScene;
class StyledTextFields;

constexpr int16_t kMaxCels = 100;
// Rate of the game's art: 15 frames per second (hundredths).
constexpr uint16_t kCelRate = 1500;
// An offset coordinate of 32760 or more names a margin offset: direction
// 32767 - coordinate.
constexpr int16_t kMarginOffsetBase = 32760;

class PictureLayer : public EventHandler {
 public:
  PictureLayer(EventHandler* parent, int16_t master);
  ~PictureLayer() override;

  void execute() override;
  int HandleEvent(Msg& event) override;
  // True while any cel is shown.
  int16_t GetActive() override;
  void Invalidate() override;

  // Builds the layer: the master opens the main window; another layer takes
  // its own scene (ownScene), borrows one, or draws into the screen scene,
  // and loads picture `id` unless it is -1.
  void Load(int32_t id, xRect bounds, int16_t ownScene, SpriteScene* borrow);
  void LoadPicture(int32_t id);
  void UnloadPicture();
  void LoadFont(const char* path);

  void ShowCel(int16_t cel, int16_t frame, uint16_t countAndFlags, int16_t depth, uint16_t rate, xPoint offset);
  void WaitCel(int16_t cel, int16_t frames);
  // -1: every cel.
  void HideCel(int16_t cel);
  void ReleaseCel(int16_t cel);
  void FinishCel(int16_t cel);
  void RedrawCel(int16_t cel);
  int16_t IsCelShown(int16_t cel) const;
  int16_t GetCelFrame(int16_t cel);
  void SetHold(int16_t cel, uint16_t count);
  int16_t Advance(int16_t cel, int16_t frames);
  void EndLoop(int16_t cel);

  xRect GetFrameRect(int16_t frame);
  int16_t GetFrameRunLength(int16_t frame);
  // The largest (by area) frame rectangle of the run from `first`; the first
  // of equal ones; empty when none has an area.
  xRect GetLargestFrameRect(int16_t first);

  void SetText(int16_t field, const char* text);
  // Master only: every text field and font file goes, the styles are built again.
  void ClearScreen();
  void SetScreenBackground(xColor colour);

  bool IsMaster() const { return master_ != 0; }
  int16_t IsPictureLoaded() const { return pictureLoaded_; }
  int16_t IsPictureMissing() const { return pictureMissing_; }
  int32_t PictureId() const { return pictureId_; }
  SpriteScene* Scene() const { return scene_; }
  SpriteImage* Picture() const { return picture_; }
  AnimationList* Animations() const { return animations_; }

 private:
  void LoadMaster(xRect bounds);
  bool OnScreenScene() const;
  xPoint PositionOf(xPoint offset);
  void ReportCels();
  static bool ValidCel(int16_t cel) { return cel >= 0 && cel < kMaxCels; }

  SpriteScene* scene_ = nullptr;
  AnimationList* animations_ = nullptr;
  SpriteImage* picture_ = nullptr;
  int16_t shown_[kMaxCels] = {};
  int16_t cue_[kMaxCels] = {};
  int16_t pictureLoaded_ = 0;
  int32_t pictureId_ = -1;
  int16_t pictureMissing_ = 0;
  int16_t borrowedScene_ = 0;
  xRect lastScreenBounds_;
  int16_t master_ = 0;
  int32_t resourceIndex_ = -1;
};

// The master's main window, screen scene and text fields (null before the
// master is loaded).
GameWindow* GetMainWindow();
SpriteScene* GetScreenScene();
PictureLayer* GetMasterPictureLayer();
// The main window's client rectangle.
xRect GetScreenBounds();
// The margin offset of direction 0 (up) to 7 (up-left), clockwise; all
// (0, 0) in a window smaller than 800 x 600.
xPoint GetMarginOffset(int16_t direction);
// The system handle of the main window.
plat::HWND GetMainWindowHandle();
