/*
 * Keeps one fade record beside each cell of the base list, with the same index. AddRow starts a
 * fade, execute blends the cell's colour by the time passed, and CopyCell takes the record along
 * with the cell so that a fade goes on in its new place.
 */
#include "game/screens/widgets/FadingTextList.h"

#include "duvo/core/xClock.h"

namespace {
uint8_t Between(uint8_t from, uint8_t to, uint32_t elapsed) {
  // Integer division truncates toward zero, as the fade is defined.
  const int32_t step = (static_cast<int32_t>(to) - static_cast<int32_t>(from)) * static_cast<int32_t>(elapsed) /
                       static_cast<int32_t>(FadingTextList::kFadeMs);
  // From 255 to 0 at 2500 ms the step is -255 * 2500 / 5000 = -127, which gives 128.
  return static_cast<uint8_t>(from + step);
}
}  // namespace

void FadingTextList::SizeFades() {
  // A changed cell count resets all records to done; an unchanged one leaves running fades alone.
  if (static_cast<int32_t>(fades_.size()) != CellCount()) fades_.assign(static_cast<size_t>(CellCount()), Fade{});
}

int32_t FadingTextList::GetFadeState(int32_t cell) const {
  return cell >= 0 && cell < static_cast<int32_t>(fades_.size()) ? fades_[static_cast<size_t>(cell)].state : 0;
}

void FadingTextList::AddRow(const xColor* colour, const ListFont* font, Texts texts) {
  ScrollingListBox::AddRow(colour, font, texts);
  SizeFades();
  const int32_t cell = GetLastAddedCell();
  if (!ValidCell(cell)) return;
  Fade& fade = fades_[static_cast<size_t>(cell)];
  fade.state = 1;
  fade.start = xGetMilliseconds();
  fade.from = xColor(255, 255, 255);
  // The row's own colour must be saved before the cell is turned white, as the fade ends on it.
  fade.to = CellAt(cell).colour;
  CellAt(cell).colour = fade.from;
  fading_ = 1;
  SetDirty();
}

void FadingTextList::Clear() {
  ScrollingListBox::Clear();
  SizeFades();
  for (Fade& fade : fades_) {
    fade.state = 2;
    fade.start = kNoStart;
  }
  fading_ = 0;
}

void FadingTextList::CopyCell(int32_t to, int32_t from) {
  ScrollingListBox::CopyCell(to, from);
  SizeFades();
  if (!ValidCell(to) || !ValidCell(from)) return;
  fades_[static_cast<size_t>(to)] = fades_[static_cast<size_t>(from)];
}

void FadingTextList::execute() {
  if (IsShown() && fading_) {
    // Set again below by a cell that is still fading, so the scan stops after the last one. While
    // the list is hidden the flag stays and time runs on: a fade that ran out meanwhile jumps to
    // its final colour.
    fading_ = 0;
    const uint32_t now = xGetMilliseconds();
    for (size_t i = 0; i < fades_.size(); ++i) {
      Fade& fade = fades_[i];
      if (fade.state != 1) continue;
      const uint32_t elapsed = now - fade.start;
      Cell& cell = CellAt(static_cast<int32_t>(i));
      if (elapsed > kFadeMs) {
        cell.colour = fade.to;
        fade.state = 2;
        SetDirty();
        continue;
      }
      fading_ = 1;
      if (elapsed == 0) continue;
      const xColor now3(Between(fade.from.Red(), fade.to.Red(), elapsed), Between(fade.from.Green(), fade.to.Green(), elapsed),
                        Between(fade.from.Blue(), fade.to.Blue(), elapsed));
      if (!(now3 == cell.colour)) {
        cell.colour = now3;
        SetDirty();
      }
    }
  }
  ScrollingListBox::execute();
}
