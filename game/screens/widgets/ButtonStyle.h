#pragma once
// How a button looks, kept apart from the button: a named record of the
// button art (picture id and the frames of the draw states) and of the
// label's font, colour, alignment and offsets, held in one registry for the
// whole game. A screen fills the styles it uses once and then makes buttons
// by style name. Names are compared exactly. Game thread only.

#include <cstdint>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xColor.h"
#include "duvo/core/xPoint.h"

// The label part of a style, as the label's text field takes it.
struct ButtonLabelStyle {
  int16_t family = 2;
  int16_t size = 10;
  int16_t third = 0;  // carried with the style, never applied to the label
  xColor colour = xColor(0, 0, 0);
  int32_t alignment = 1;
};

class ButtonStyle {
 public:
  static constexpr const char* kDefaultName = "Default";
  static constexpr int kStates = 6;

  explicit ButtonStyle(const char* name) : name_(name ? name : "") {}

  const char* GetName() const { return name_.c_str(); }
  void SetPictureId(int32_t id) { pictureId_ = id; }
  int32_t GetPictureId() const { return pictureId_; }
  // The frames of draw states 3, 5, 4, 6, 1 and 2, in that order.
  void SetStateFrames(int32_t off, int32_t on, int32_t turningOn, int32_t turningOff, int32_t appear,
                      int32_t disappear);
  void SetState3Frame(int32_t frame) { frames_[3 - 1] = frame; }
  void SetState5Frame(int32_t frame) { frames_[5 - 1] = frame; }
  // Draw states 1 to 6; 0 for any other state.
  int32_t GetStateFrame(int state) const { return state >= 1 && state <= kStates ? frames_[state - 1] : 0; }
  int32_t GetState1Frame() const { return frames_[0]; }
  int32_t GetState2Frame() const { return frames_[1]; }
  int32_t GetState3Frame() const { return frames_[2]; }
  int32_t GetState4Frame() const { return frames_[3]; }
  int32_t GetState5Frame() const { return frames_[4]; }
  int32_t GetState6Frame() const { return frames_[5]; }
  void SetLabelStyle(int16_t family, int16_t size, int16_t third, xColor colour, int32_t alignment);
  const ButtonLabelStyle& GetLabelStyle() const { return label_; }
  void SetState3LabelOffset(xPoint offset) { offset3_ = offset; }
  xPoint GetState3LabelOffset() const { return offset3_; }
  void SetState5LabelOffset(xPoint offset) { offset5_ = offset; }
  xPoint GetState5LabelOffset() const { return offset5_; }

  // Takes everything but the name and the two label offsets.
  void CopyLookFrom(const ButtonStyle& other);

 private:
  xString name_;
  int32_t pictureId_ = 0;
  int32_t frames_[kStates] = {};
  ButtonLabelStyle label_;
  xPoint offset3_;
  xPoint offset5_;
};

// The style of that exact name, or null (the registry is made when missing).
ButtonStyle* FindButtonStyle(const char* name);
// The style of that name, made from "Default" when missing (the label
// offsets of a new style start at 0, 0); never null.
ButtonStyle* GetButtonStyle(const char* name);
// Deletes every style and the registry (the game client's shutdown).
void DestroyButtonStyles();
