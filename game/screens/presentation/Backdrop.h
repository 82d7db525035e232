#pragma once
// Everything behind the screens: the background tiled from the tile picture
// and stamped into the screen's background, the category art behind the
// composition round, and the background music. One master (made by the game
// room) owns the two picture layers and the eight music elements; every
// round screen asks through an instance of its own, registered with the
// master, and hears the end of each request (posted to the instance's
// parent): ET_BackdropShown 70, ET_BackdropCleared 71, ET_CategoryArtShown
// 72, ET_CategoryArtHidden 73. The master tells its parent when the music
// starts and ends a track (ET_BackdropSoundStarted 74, ...Finished 75).

#include <cstdint>

#include "duvo/core/EventHandler.h"

class BackdropElement;
class PictureLayer;

class Backdrop : public EventHandler {
 public:
  static constexpr int32_t kElements = 8;
  static constexpr int32_t kNoCategory = 14;
  static constexpr int32_t kNoElement = 9;
  static constexpr int32_t kTilePicture = 7140;
  static constexpr int16_t kTileFrame = 1;
  static constexpr int16_t kMaxTiles = 100;

  Backdrop(EventHandler* parent, int16_t master);
  ~Backdrop() override;

  int HandleEvent(Msg& event) override;
  // An instance answers the master's bounds.
  xRect GetBounds() override;

  // Master only: builds the layers and the music elements.
  void Init(xRect bounds, int32_t depthBase);
  void ShowBackground();
  void ShowCategoryArt(int32_t categoryIndex);
  void Clear();
  void HideCategoryArt();
  void LoadElement(int32_t element);
  void UnloadElement(int32_t element);
  void PlayElement(int32_t element);
  // Face-off rounds 1-3 play elements 3-5; any other value is the element.
  void PlayRoundElement(int32_t value);
  // With the flag, elements 1-7 give way to element 0; otherwise, or from
  // element 0, the music stops.
  void StopElement(int16_t backToDefault);
  int32_t GetElementLength(int32_t element);

  bool IsMaster() const { return master_ == nullptr; }
  static Backdrop* Master();
  static PictureLayer* TileLayer();
  static PictureLayer* CategoryLayer();
  static BackdropElement* Element(int32_t element);
  static int32_t CurrentElement();
  static int32_t CurrentCategory();

 private:
  enum Request { kShown = 0, kCleared = 1, kArtShown = 2, kArtHidden = 3 };
  static void Answer(Request request);
  static void PostTo(Backdrop* requester, int32_t code);
  void SetCategoryPicture(int32_t categoryIndex);
  void BlackBackground();
  // Where the tiles go, in the tile layer's coordinates: the whole window.
  xRect PavedArea();

  Backdrop* master_ = nullptr;
};

// "Sports" 0 ... "Television" 12, any other name 14 (exact comparison).
int32_t CategoryIndex(const char* name);
// The picture of a category index, -1 for none.
int32_t CategoryPictureId(int32_t categoryIndex);
// The first frame of the art for the main window's size (1, 25 or 49), -1
// for an index without art.
int32_t CategoryArtFrame(int32_t categoryIndex);
