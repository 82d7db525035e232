/*
 * Plays numbered cels, runs of a picture's frames, in a sprite scene and posts to the layer's
 * parent when one ends or holds. Load picks the scene and makes the animation list; ShowCel and
 * WaitCel add entries to that list and set the cel's flag in shown_. Each execute ticks the list,
 * then ReportCels turns what it finds there into messages and clears the flags. The master does
 * none of this: it fills the file-wide state with the window, screen scene and text fields, and
 * updates that scene for the layers drawing into it, whose Load reads the state.
 */
#include "game/screens/presentation/PictureLayer.h"

#include <new>
#include <string>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/SpriteImage.h"
#include "duvo/gfx/SpriteScene.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/gfx/xCanvasHost.h"
#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfManager.h"
#include "game/screens/presentation/GameWindow.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "plat/resource.h"
#include "plat/window.h"

namespace {

// String-table entry of the game's title, the main window's class and title.
constexpr plat::UINT kTitleText = 162;
constexpr int32_t kPaintWasteLimit = 9000;
constexpr int16_t kPaintMergeDepth = 4;

// Held as one value so that the destructor can copy it and reset it in a single step, after which
// the accessors below answer null.
struct MasterState {
  PictureLayer* master = nullptr;
  GameWindow* window = nullptr;
  SpriteScene* screenScene = nullptr;
  StyledTextFields* textFields = nullptr;
  xPoint margins[8];
};
MasterState state;

// The scenes a layer makes are of this type, so they are deleted as what
// they are (the scene class has virtual operations but no virtual destructor).
class OwnedScene final : public SpriteScene {};
// The cast holds only for scenes made as OwnedScene by Load or LoadMaster. A borrowed scene must
// not come here.
void deleteScene(SpriteScene* scene) { delete static_cast<OwnedScene*>(scene); }


xString titleText() {
  char title[64] = {};
  const int n = plat::loadString(static_cast<plat::HMODULE>(xGetCanvasHost().instance), kTitleText, title,
                                 static_cast<int>(sizeof title));
  return n > 0 ? xString(title) : xString("Zantor");
}

// Margins are 7/10 of the border left around the default game area, taken from the largest of two
// fixed sizes that fits the window. With a 640 x 480 area, a 1280 x 1024 window counts as 1024 x
// 768: the borders are 192 and 144, so a = 134 and b = 100.
void computeMargins(const xRect& window) {
  const int w = window.Width(), h = window.Height();
  const int gameW = crectDefaultBounds.Width(), gameH = crectDefaultBounds.Height();
  int mx = 0, my = 0;
  if (w >= 1024 && h >= 768) {
    mx = (1024 - gameW) / 2;
    my = (768 - gameH) / 2;
  } else if (w >= 800 && h >= 600) {
    mx = (800 - gameW) / 2;
    my = (600 - gameH) / 2;
  }
  const auto a = static_cast<int16_t>(mx * 7 / 10);
  const auto b = static_cast<int16_t>(my * 7 / 10);
  const xPoint offsets[8] = {xPoint(0, static_cast<int16_t>(-b)),
                             xPoint(a, static_cast<int16_t>(-b)),
                             xPoint(a, 0),
                             xPoint(a, b),
                             xPoint(0, b),
                             xPoint(static_cast<int16_t>(-a), b),
                             xPoint(static_cast<int16_t>(-a), 0),
                             xPoint(static_cast<int16_t>(-a), static_cast<int16_t>(-b))};
  for (int d = 0; d < 8; ++d) state.margins[d] = offsets[d];
}

// One factor is widened first, so the product is formed in 64 bits.
int64_t areaOf(const xRect& r) { return r.IsEmpty() ? 0 : static_cast<int64_t>(r.Width()) * r.Height(); }

}  // namespace

GameWindow* GetMainWindow() { return state.window; }
SpriteScene* GetScreenScene() { return state.screenScene; }
PictureLayer* GetMasterPictureLayer() { return state.master; }

// Gives a default rectangle while there is no window handle. Inside PictureLayer the plain name
// finds EventHandler's method, the layer's own bounds, so this one is called there with a leading
// ::.
xRect GetScreenBounds() {
  // The window's client rectangle, as the window system has it now.
  plat::RECT client;
  if (!state.window || !state.window->Window() || !plat::getClientRect(state.window->Window(), &client)) return xRect();
  return xRect(static_cast<int16_t>(client.left), static_cast<int16_t>(client.top), static_cast<int16_t>(client.right),
               static_cast<int16_t>(client.bottom));
}

xPoint GetMarginOffset(int16_t direction) {
  return direction >= 0 && direction < 8 ? state.margins[direction] : xPoint();
}

plat::HWND GetMainWindowHandle() { return state.window ? state.window->Window() : nullptr; }

PictureLayer::PictureLayer(EventHandler* parent, int16_t master) : EventHandler(parent) {
  if (master) master_ = 1;
}

PictureLayer::~PictureLayer() {
  // The animation list gives its scene records back, so it goes before any scene.
  delete animations_;
  animations_ = nullptr;
  if (master_ && state.master == this) {
    // Whatever the window still sends while it goes finds no master.
    const MasterState old = state;
    state = MasterState{};
    SetStyledTextFields(nullptr);
    delete old.window;
    delete old.textFields;
    deleteScene(old.screenScene);
    // For the master this is the scene just deleted. As state is already cleared, the test below
    // would not recognise it and would delete it again.
    scene_ = nullptr;
  }
  // Only a scene this layer made is deleted. The screen scene is recognised by comparing with
  // state, which is why layers drawing into it must go before the master does.
  if (scene_ && scene_ != state.screenScene && !borrowedScene_) deleteScene(scene_);
  scene_ = nullptr;
  UnloadPicture();
  delete picture_;
}

// The order matters: the scene is initialised with the window, and the styles are built from the
// scene's back buffer.
void PictureLayer::LoadMaster(xRect bounds) {
  state.master = this;
  state.window = xMadeOrRaise(new (std::nothrow) GameWindow(this));
  state.window->Open(titleText().c_str());
  state.screenScene = xMadeOrRaise(new (std::nothrow) OwnedScene);
  state.screenScene->Init(state.window, nullptr);
  scene_ = state.screenScene;
  state.textFields = xMadeOrRaise(new (std::nothrow) StyledTextFields);
  state.textFields->SetScene(state.screenScene);
  state.textFields->BuildStyles(0, state.screenScene->BackBuffer(), 0);
  SetStyledTextFields(state.textFields);
  state.screenScene->SetBackground(xColor(0, 0, 0));
  // Needs the opened window: without its handle the client rectangle is a default one and no
  // margins would be worked out.
  computeMargins(::GetScreenBounds());
  Setup(1, 1, bounds);
}

// A master ignores id, ownScene and borrow, and gets neither an animation list nor a picture;
// hence the null tests in the other methods. For other layers ownScene wins over borrow, and the
// screen scene is used when neither is given.
void PictureLayer::Load(int32_t id, xRect bounds, int16_t ownScene, SpriteScene* borrow) {
  if (master_) {
    LoadMaster(bounds);
    return;
  }
  if (ownScene) {
    scene_ = xMadeOrRaise(new (std::nothrow) OwnedScene);
    scene_->Init(state.window, &bounds);
  } else if (borrow) {
    scene_ = borrow;
    borrowedScene_ = 1;
  } else {
    scene_ = state.screenScene;
  }
  animations_ = xMadeOrRaise(new (std::nothrow) AnimationList);
  animations_->Attach(scene_, nullptr);
  // Made even when id is -1, because LoadPicture fills this object later and returns at once
  // without it.
  picture_ = xMadeOrRaise(new (std::nothrow) SpriteImage);
  if (id != -1) LoadPicture(id);
  Setup(1, 1, bounds);
}

// Does nothing while a picture is loaded, so changing to another id takes an UnloadPicture first.
void PictureLayer::LoadPicture(int32_t id) {
  if (pictureLoaded_ || !picture_) return;
  SrfManager* manager = SrfManager::Get();
  resourceIndex_ = manager ? manager->FindResourceById(id, cResTypeAnimation) : -1;
  SrfFileTable* table = resourceIndex_ >= 0 ? manager->Open(resourceIndex_, this) : nullptr;
  int16_t code = ERR_RESOURCE_MISSING;  // an id no file is registered for is a missing picture
  // The guard turns a raised error into a code, so that the file can be given back before the
  // error is passed on.
  if (table) code = xGuard([&] { picture_->Load(table, static_cast<int16_t>(id), 0, state.textFields); });
  if (code == ERR_RESOURCE_MISSING) {
    // A missing picture also counts as loaded below. Further LoadPicture calls then return at once
    // until UnloadPicture clears both flags.
    pictureMissing_ = 1;
    xErrorCode = 0;
  } else if (code) {
    // pictureLoaded_ is still 0 here, so UnloadPicture would return early and not release the
    // file.
    if (resourceIndex_ >= 0) manager->Release(resourceIndex_, this);
    resourceIndex_ = -1;
    xThrow(code);
  }
  pictureLoaded_ = 1;
  pictureId_ = id;
}

void PictureLayer::UnloadPicture() {
  if (!pictureLoaded_) return;
  // A missing picture has no content to unload, but a file that was opened for it is still
  // released below.
  if (!pictureMissing_ && picture_) picture_->Unload();
  SrfManager* manager = SrfManager::Get();
  if (manager && resourceIndex_ >= 0) manager->Release(resourceIndex_, this);
  resourceIndex_ = -1;
  pictureLoaded_ = 0;
  pictureMissing_ = 0;
}

void PictureLayer::LoadFont(const char* path) {
  if (state.textFields) state.textFields->LoadFontFile(path);
}

bool PictureLayer::OnScreenScene() const { return scene_ != nullptr && scene_ == state.screenScene; }

// Offsets count only on the screen scene; in an own or borrowed scene cels are placed at the
// default point. Each axis names its margin direction separately: x = 32765 means direction 2 and
// takes that margin's x, and 32760 to 32767 cover directions 7 to 0. The layer's screen position
// is then added.
xPoint PictureLayer::PositionOf(xPoint offset) {
  if (!OnScreenScene()) return xPoint();
  if (offset.x >= kMarginOffsetBase) offset.x = GetMarginOffset(static_cast<int16_t>(32767 - offset.x)).x;
  if (offset.y >= kMarginOffsetBase) offset.y = GetMarginOffset(static_cast<int16_t>(32767 - offset.y)).y;
  const xRect bounds = EventHandler::GetScreenBounds();
  return xPoint(static_cast<int16_t>(offset.x + bounds.left), static_cast<int16_t>(offset.y + bounds.top));
}

void PictureLayer::ShowCel(int16_t cel, int16_t frame, uint16_t countAndFlags, int16_t depth, uint16_t rate,
                           xPoint offset) {
  if (!ValidCel(cel) || !animations_) return;
  // Nothing will play, so the message the parent would wait for is posted now: a cue for a cel
  // that holds at its end, otherwise the end itself. shown_ stays clear, so ReportCels does not
  // tell it again.
  if (pictureMissing_) {
    Msg notice = countAndFlags == kEntryHoldAtEnd ? EventArgs::MakeCelCue(cel, -1) : EventArgs::MakeCelDone(cel);
    PostEvent(GetParent(), notice);
    return;
  }
  shown_[cel] = 1;
  // A cel hidden and shown again before the layer's next step starts a new
  // animation: its cue is a new one and must be told.
  if (!animations_->IsValid(cel)) cue_[cel] = 0;
  animations_->AddEntry(cel, picture_, frame, countAndFlags, depth, rate, 0, PositionOf(offset));
  const int16_t record = animations_->GetSceneRecord(cel);
  // A cel started while the layer is hidden must not appear, so its record takes the layer's
  // visibility at once.
  if (record >= 0 && scene_) scene_->Show(record, IsVisible() != 0);
}

// Adds an entry without a picture, with the frame count where ShowCel passes its first frame. Its
// end is reported through ReportCels like that of a drawn cel.
void PictureLayer::WaitCel(int16_t cel, int16_t frames) {
  if (!ValidCel(cel) || !animations_) return;
  // execute does not tick the list while the picture is missing, so the wait would not end; it is
  // answered at once.
  if (pictureMissing_) {
    Msg done = EventArgs::MakeCelDone(cel);
    PostEvent(GetParent(), done);
    return;
  }
  shown_[cel] = 1;
  animations_->AddEntry(cel, nullptr, frames, 1, 0, kCelRate, 0, xPoint());
}

// shown_ stays set here. ReportCels clears it once the list calls the cel done, and posts
// ET_CelDone then.
void PictureLayer::HideCel(int16_t cel) {
  if (!animations_ || (cel != -1 && !ValidCel(cel))) return;
  animations_->Stop(cel);
}

// Clearing cue_ along with the hold lets a later hold of the same cel post a new cue.
void PictureLayer::ReleaseCel(int16_t cel) {
  if (!animations_ || (cel != -1 && !ValidCel(cel))) return;
  animations_->ClearHold(cel);
  if (cel == -1) {
    for (int16_t& flag : cue_) flag = 0;
  } else {
    cue_[cel] = 0;
  }
}

void PictureLayer::FinishCel(int16_t cel) {
  if (animations_ && ValidCel(cel)) animations_->Finish(cel);
}

void PictureLayer::RedrawCel(int16_t cel) {
  if (!animations_ || !ValidCel(cel) || !animations_->IsValid(cel)) return;
  const int16_t record = animations_->GetSceneRecord(cel);
  if (record >= 0 && scene_) scene_->MarkMoved(record);
}

int16_t PictureLayer::IsCelShown(int16_t cel) const { return ValidCel(cel) ? shown_[cel] : 0; }

int16_t PictureLayer::GetCelFrame(int16_t cel) { return animations_ && ValidCel(cel) ? animations_->GetFrame(cel) : 0; }

void PictureLayer::SetHold(int16_t cel, uint16_t count) {
  if (animations_) animations_->SetHold(cel, count);
}

int16_t PictureLayer::Advance(int16_t cel, int16_t frames) {
  return animations_ && ValidCel(cel) ? animations_->Advance(cel, frames) : 0;
}

void PictureLayer::EndLoop(int16_t cel) {
  if (animations_ && ValidCel(cel)) animations_->EndLoop(cel);
}

// Both flags are tested because a missing picture has pictureLoaded_ set too.
xRect PictureLayer::GetFrameRect(int16_t frame) {
  xRect r;
  if (picture_ && pictureLoaded_ && !pictureMissing_) picture_->ItemBounds(&r, frame);
  return r;
}

int16_t PictureLayer::GetFrameRunLength(int16_t frame) {
  return picture_ && pictureLoaded_ && !pictureMissing_ ? picture_->FrameRunLength(frame) : 0;
}

xRect PictureLayer::GetLargestFrameRect(int16_t first) {
  xRect best;
  int64_t bestArea = 0;
  const int16_t run = GetFrameRunLength(first);
  for (int16_t k = 0; k < run; ++k) {
    const xRect r = GetFrameRect(static_cast<int16_t>(first + k));
    // The strict comparison keeps the earlier of equals: areas 20, 50, 50 give the second frame.
    if (areaOf(r) > bestArea) {
      best = r;
      bestArea = areaOf(r);
    }
  }
  return best;
}

void PictureLayer::SetText(int16_t field, const char* text) {
  if (state.textFields) state.textFields->SetText(field, text);
}

void PictureLayer::ClearScreen() {
  if (!master_ || !state.textFields) return;
  state.textFields->Unload();
  // Repeats the call LoadMaster makes, since Unload has taken the styles away and later text
  // fields need them.
  state.textFields->BuildStyles(0, state.screenScene ? state.screenScene->BackBuffer() : nullptr, 0);
}

void PictureLayer::SetScreenBackground(xColor colour) {
  if (state.screenScene) state.screenScene->SetBackground(colour);
}

// A cel that has ended still counts until ReportCels has cleared its flag.
int16_t PictureLayer::GetActive() {
  for (int16_t flag : shown_)
    if (flag) return 1;
  return 0;
}

// Expects animations_ to be set, which execute checks first. An ended cel is tested before a held
// one, and cue_ makes sure a hold is told once rather than at every step.
void PictureLayer::ReportCels() {
  for (int16_t cel = 0; cel < kMaxCels; ++cel) {
    if (!shown_[cel]) continue;
    if (animations_->IsDone(cel)) {
      shown_[cel] = 0;
      cue_[cel] = 0;
      Msg done = EventArgs::MakeCelDone(cel);
      PostEvent(GetParent(), done);
    } else if (!cue_[cel] && animations_->IsHeldForever(cel)) {
      cue_[cel] = 1;
      // The cast turns a count of 65535 into -1, the value ET_CelCue uses for ever.
      Msg cue = EventArgs::MakeCelCue(cel, static_cast<int16_t>(animations_->GetHold(cel)));
      PostEvent(GetParent(), cue);
    }
  }
}

void PictureLayer::execute() {
  if (master_) {
    if (state.screenScene) state.screenScene->Update();
    return;
  }
  EventHandler::execute();
  // The screen scene is left to the master, so layers sharing it do not each update it. What the
  // tick below changes in another scene is drawn by a later update.
  if (scene_ && !OnScreenScene()) scene_->Update();
  // A layer without a picture still times its art-less cels (WaitCel).
  if (animations_ && !pictureMissing_) {
    animations_->Tick();
    ReportCels();
  }
}

// Handled events still go on to the base class.
int PictureLayer::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_PaintRect:
      if (master_ && state.screenScene) {
        xRect r = EventArgs::PaintRect(event);
        const xRect area = state.screenScene->TargetArea();
        // Shifts the rectangle to the scene's own origin: with the target area starting at 112, a
        // left edge of 200 becomes 88.
        r = r.OffsetBy(xPoint(static_cast<int16_t>(-area.left), static_cast<int16_t>(-area.top)));
        state.screenScene->UpdateList()->Add(r, kPaintWasteLimit, kPaintMergeDepth);
        state.screenScene->Update();
      }
      break;
    case ET_ResourceRelease:
      // With a cel shown the picture stays and the swap waits.
      if (!master_ && pictureLoaded_ && !GetActive()) UnloadPicture();
      break;
    case ET_ResourceRestore:
      if (!master_) {
        SrfManager* manager = SrfManager::Get();
        const auto entry = static_cast<int32_t>(EventArgs::ResourceEntry(event));
        // The entry's name gives the picture id. A layer that kept its picture at the release
        // still has it loaded, so LoadPicture returns at once.
        if (manager) LoadPicture(SrfManager::ParseNumberedName(manager->GetName(entry).c_str()));
      }
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}

// Carries running cels along when the layer moves, because PositionOf fixed their place when they
// were shown. If the left edge goes from 100 to 130, each moves by 30; a change of size alone
// moves nothing.
void PictureLayer::Invalidate() {
  const bool visible = IsVisible() != 0;
  const xRect bounds = EventHandler::GetScreenBounds();
  // Run first so that cels which have just ended are reported and skipped by the loop below.
  execute();
  xPoint moved;
  if (!(bounds == lastScreenBounds_))
    moved = xPoint(static_cast<int16_t>(bounds.left - lastScreenBounds_.left),
                   static_cast<int16_t>(bounds.top - lastScreenBounds_.top));
  if (animations_) {
    for (int16_t cel = 0; cel < kMaxCels; ++cel) {
      if (!shown_[cel] || animations_->IsDone(cel)) continue;
      const int16_t record = animations_->GetSceneRecord(cel);
      if (record >= 0 && scene_) scene_->Show(record, visible);
      if (moved.x != 0 || moved.y != 0) animations_->MoveBy(cel, moved.x, moved.y);
    }
  }
  // Stored after the difference is taken, so the next call moves cels only by the further change.
  lastScreenBounds_ = bounds;
  EventHandler::Invalidate();
}
