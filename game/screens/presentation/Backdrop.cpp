/*
 * Draws the tiled background and the category art and runs the music through one file-wide record,
 * shared. The instance built with the master flag resets that record, Init fills it, and its
 * destructor empties it. Other instances act on the same record: a request to show the background
 * or art puts the caller in a slot, and when the awaited cel ends the master's HandleEvent answers
 * to the caller's parent. Each kind has one slot. The master has to exist before the other
 * instances, which look it up only when constructed.
 */
#include "game/screens/presentation/Backdrop.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/AnimationList.h"
#include "game/screens/presentation/BackdropElement.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/sound/SoundPlayer.h"

namespace {

struct ElementSpec {
  int32_t firstId;
  int32_t tracks;
  int32_t order;
};
constexpr ElementSpec kElementSpecs[Backdrop::kElements] = {
    {3100, 2, BackdropElement::kRandom}, {3000, 4, BackdropElement::kRandom},
    {3200, 1, BackdropElement::kInTurn}, {3210, 1, BackdropElement::kInTurn},
    {3220, 1, BackdropElement::kInTurn}, {3230, 1, BackdropElement::kInTurn},
    {3240, 5, BackdropElement::kFirstThenRandom}, {3300, 4, BackdropElement::kRandom},
};

struct Shared {
  Backdrop* master = nullptr;
  PictureLayer* tiles = nullptr;
  PictureLayer* category = nullptr;
  BackdropElement* elements[Backdrop::kElements] = {};
  int32_t currentCategory = Backdrop::kNoCategory;
  int32_t currentElement = Backdrop::kNoElement;
  int32_t depthBase = 0;
  Backdrop* requesters[4] = {};
};
Shared shared;


// False as well before Init and after the master is gone, when the pointers are null, so music
// calls then do nothing.
bool validElement(int32_t e) { return e >= 0 && e < Backdrop::kElements && shared.elements[e] != nullptr; }

// The rectangle of the given size centred in `area`.
xRect centred(int16_t width, int16_t height, const xRect& area) {
  // A 1280 by 960 area puts a 1024 by 768 rectangle at 128, 96. In a smaller area the offset turns
  // negative and it overhangs both sides alike.
  const auto left = static_cast<int16_t>(area.left + (area.Width() - width) / 2);
  const auto top = static_cast<int16_t>(area.top + (area.Height() - height) / 2);
  return xRect(left, top, static_cast<int16_t>(left + width), static_cast<int16_t>(top + height));
}

}  // namespace

Backdrop* Backdrop::Master() { return shared.master; }
PictureLayer* Backdrop::TileLayer() { return shared.tiles; }
PictureLayer* Backdrop::CategoryLayer() { return shared.category; }
BackdropElement* Backdrop::Element(int32_t e) { return validElement(e) ? shared.elements[e] : nullptr; }
int32_t Backdrop::CurrentElement() { return shared.currentElement; }
int32_t Backdrop::CurrentCategory() { return shared.currentCategory; }

Backdrop::Backdrop(EventHandler* parent, int16_t master) : EventHandler(parent) {
  if (master) {
    shared = Shared{};
    shared.master = this;
  } else {
    // Stays null if no master exists yet. IsMaster then answers true for this instance too, which
    // is why the destructor and HandleEvent also compare shared.master with this.
    master_ = shared.master;
    if (master_) master_->AddChild(this);
  }
}

Backdrop::~Backdrop() {
  if (!IsMaster()) {
    // The master may have been destroyed first, so master_ is followed only while it is still the
    // registered one.
    if (master_ && shared.master == master_) master_->RemoveChild(this);
    // A slot left behind would make a later Answer post through a deleted object.
    for (Backdrop*& r : shared.requesters)
      if (r == this) r = nullptr;
    return;
  }
  if (shared.master != this) return;
  // The music is stopped, without the fallback to element 0, while the elements still exist, and
  // the background is blacked while the layers do.
  StopElement(0);
  for (BackdropElement*& e : shared.elements) {
    delete e;
    e = nullptr;
  }
  BlackBackground();
  delete shared.tiles;
  delete shared.category;
  shared = Shared{};
}

xRect Backdrop::GetBounds() {
  if (!IsMaster() && master_ && shared.master == master_) return master_->GetBounds();
  return EventHandler::GetBounds();
}

void Backdrop::Init(xRect bounds, int32_t depthBase) {
  if (!IsMaster()) return;
  Setup(1, 1, bounds);
  // Both layers are children of the master, so their bounds are in the
  // master's own coordinates: the tiles lie over the master's area on the
  // screen (not offset by the master's position a second time).
  const xRect own(0, 0, bounds.Width(), bounds.Height());
  shared.tiles = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  shared.tiles->Load(kTilePicture, own, 0, nullptr);
  shared.category = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  shared.category->Load(-1, centred(1024, 768, own), 0, nullptr);
  shared.currentCategory = kNoCategory;
  shared.currentElement = kNoElement;
  for (Backdrop*& r : shared.requesters) r = nullptr;
  shared.depthBase = depthBase;
  for (int32_t e = 0; e < kElements; ++e) {
    const ElementSpec& spec = kElementSpecs[e];
    shared.elements[e] = xMadeOrRaise(new (std::nothrow) BackdropElement(this, spec.firstId, spec.tracks, spec.order));
    shared.elements[e]->Init();
  }
}

void Backdrop::PostTo(Backdrop* requester, int32_t code) {
  if (requester) requester->PostEventCode(requester->GetParent(), code);
}

void Backdrop::Answer(Request request) {
  static constexpr int32_t kCodes[4] = {ET_BackdropShown, ET_BackdropCleared, ET_CategoryArtShown,
                                        ET_CategoryArtHidden};
  Backdrop* requester = shared.requesters[request];
  // Emptied before the post, so a request is answered once and a later cel end finds nobody to
  // tell.
  shared.requesters[request] = nullptr;
  PostTo(requester, kCodes[request]);
}

void Backdrop::BlackBackground() {
  if (shared.tiles) shared.tiles->SetScreenBackground(xColor(0, 0, 0));
  if (shared.category) shared.category->SetScreenBackground(xColor(0, 0, 0));
}

void Backdrop::ShowBackground() {
  shared.requesters[kShown] = this;
  PictureLayer* tiles = shared.tiles;
  const xRect area = PavedArea();
  const xRect tile = tiles ? tiles->GetFrameRect(kTileFrame) : xRect();
  if (tile.IsEmpty() || area.IsEmpty()) {
    // No tile to lay (the picture is missing): nothing to wait for.
    Answer(kShown);
    return;
  }
  // The tiles keep the grid that starts at the game area's corner, so the
  // game area looks the same in every window size.
  const int firstColumn = static_cast<int>(std::floor(static_cast<double>(area.left) / tile.Width()));
  // Floor on a real quotient, because the area can start left of or above zero: with tiles 200
  // high, a top of -150 gives row -1, where integer division would give 0 and leave that strip
  // bare. A bottom of 900 gives 5, so rows -1 to 4 are laid.
  const int firstRow = static_cast<int>(std::floor(static_cast<double>(area.top) / tile.Height()));
  const int lastColumn = static_cast<int>(std::ceil(static_cast<double>(area.right) / tile.Width()));
  const int lastRow = static_cast<int>(std::ceil(static_cast<double>(area.bottom) / tile.Height()));
  // Cel 0 is the tile whose end answers the request; a non-empty area yields at least one row and
  // one column, so there is one.
  int16_t cel = 0;
  // A layer has 100 cels: an area that needs more tiles is covered as far as they reach.
  for (int i = firstColumn; i < lastColumn && cel < kMaxTiles; ++i) {
    for (int j = firstRow; j < lastRow && cel < kMaxTiles; ++j) {
      // The frame has a position of its own, which is taken off: with its left at 10 and a width
      // of 200, column 2 gets 390 and lands at 400.
      const xPoint offset(static_cast<int16_t>(tile.Width() * i - tile.left),
                          static_cast<int16_t>(tile.Height() * j - tile.top));
      tiles->ShowCel(cel++, kTileFrame, kEntryStampAtEnd, static_cast<int16_t>(shared.depthBase), 1500, offset);
    }
  }
}

xRect Backdrop::PavedArea() {
  // The master's area, and the margins a larger window leaves around it:
  // the panels fly out into them, and bare black there looks unfinished.
  const xRect own(0, 0, GetBounds().Width(), GetBounds().Height());
  const xRect window = ::GetScreenBounds();
  if (!shared.tiles || window.IsEmpty()) return own;
  const xRect at = shared.tiles->GetScreenBounds();
  // Subtracting the layer's screen corner turns window positions into layer ones. With a 1024 wide
  // layer at x 100 in a window from 0 to 1280, the area runs from -100 to 1180. Min and max keep
  // the master's whole area when the window is smaller.
  return xRect(std::min(own.left, static_cast<int16_t>(window.left - at.left)),
               std::min(own.top, static_cast<int16_t>(window.top - at.top)),
               std::max(own.right, static_cast<int16_t>(window.right - at.left)),
               std::max(own.bottom, static_cast<int16_t>(window.bottom - at.top)));
}

void Backdrop::SetCategoryPicture(int32_t index) {
  if (index == shared.currentCategory || !shared.category) return;
  if (shared.currentCategory != kNoCategory) shared.category->UnloadPicture();
  shared.category->LoadPicture(CategoryPictureId(index));
}

void Backdrop::ShowCategoryArt(int32_t index) {
  ShowBackground();
  // An art request still waiting is answered before its slot is taken over, so that its caller is
  // not left waiting.
  if (shared.currentCategory != kNoCategory && shared.requesters[kArtShown]) Answer(kArtShown);
  const int32_t frame = CategoryArtFrame(index);
  if (frame == -1 || !shared.category) {
    PostEventCode(GetParent(), ET_CategoryArtShown);
    shared.currentCategory = kNoCategory;
    return;
  }
  SetCategoryPicture(index);
  shared.requesters[kArtShown] = this;
  shared.currentCategory = index;
  shared.category->ShowCel(0, static_cast<int16_t>(frame), kEntryStampAtEnd,
                           static_cast<int16_t>(shared.depthBase + 1), 1500, xPoint());
}

void Backdrop::Clear() {
  BlackBackground();
  PostEventCode(GetParent(), ET_BackdropCleared);
}

// The caller's parent hears three codes: cleared and hidden are posted here, while shown waits for
// the first new tile unless there is none to lay. Blacking wipes the stamped art before the tiles
// go down again.
void Backdrop::HideCategoryArt() {
  Clear();
  ShowBackground();
  PostEventCode(GetParent(), ET_CategoryArtHidden);
  if (shared.category) shared.category->UnloadPicture();
  shared.currentCategory = kNoCategory;
}

void Backdrop::LoadElement(int32_t e) {
  if (validElement(e)) shared.elements[e]->LoadSounds();
}

void Backdrop::UnloadElement(int32_t e) {
  if (validElement(e)) shared.elements[e]->UnloadSounds();
}

void Backdrop::PlayElement(int32_t e) {
  if (!validElement(e)) return;
  if (validElement(shared.currentElement)) shared.elements[shared.currentElement]->Stop();
  shared.currentElement = e;
  shared.elements[e]->Restart();
}

void Backdrop::PlayRoundElement(int32_t value) {
  // Value 2 becomes element 4, while 0 and 6 stay as they are.
  const int32_t e = value >= 1 && value <= 3 ? value + 2 : value;
  // Read before PlayElement overwrites it. Element 0 is not unloaded below, since StopElement
  // returns to it without loading it.
  const int32_t before = shared.currentElement;
  LoadElement(e);
  PlayElement(e);
  // The element just started is not the one to unload when it was playing already.
  if (before != 0 && before != kNoElement && before != e) UnloadElement(before);
}

void Backdrop::StopElement(int16_t backToDefault) {
  const int32_t current = shared.currentElement;
  // Element 6 gives way to 0, but 0 itself falls through and stops, so a second call ends in
  // silence.
  if (backToDefault && current >= 1 && current <= 7) {
    PlayElement(0);
    return;
  }
  if (backToDefault && current == kNoElement) return;
  if (validElement(current)) shared.elements[current]->Stop();
  shared.currentElement = kNoElement;
}

int32_t Backdrop::GetElementLength(int32_t e) {
  if (!validElement(e)) return 0;
  int32_t total = 0;
  // The sum counts every track once, whatever order the element plays them in.
  for (int32_t t = 0; t < shared.elements[e]->TrackCount(); ++t) total += shared.elements[e]->GetTrackLength(t);
  return total;
}

int Backdrop::HandleEvent(Msg& event) {
  if (IsMaster() && shared.master == this) {
    switch (event.GetCode()) {
      case ET_Start:
        for (Backdrop*& r : shared.requesters) r = nullptr;
        BlackBackground();
        PostEventCode(GetParent(), ET_Started);
        break;
      case ET_Stop:
        // The master takes over these slots, so both answers go to its own parent, ahead of
        // ET_Stopped, and an instance waiting in them hears nothing.
        shared.requesters[kCleared] = this;
        shared.requesters[kArtHidden] = this;
        BlackBackground();
        Answer(kCleared);
        Answer(kArtHidden);
        PostEventCode(GetParent(), ET_Stopped);
        break;
      case ET_CelDone: {
        const int16_t cel = EventArgs::CelIndex(event);
        if (event.GetSender() == shared.tiles && cel == 0) Answer(kShown);
        if (event.GetSender() == shared.category && cel == 0) Answer(kArtShown);
        if (event.GetSender() == shared.category && cel == 1) Answer(kArtHidden);
        break;
      }
      case ET_SoundStarted:
        PostEventCode(GetParent(), ET_BackdropSoundStarted);
        break;
      case ET_SoundFinished:
        PostEventCode(GetParent(), ET_BackdropSoundFinished);
        break;
      default:
        break;
    }
  }
  return EventHandler::HandleEvent(event);
}
