#pragma once
// The chat history: a ScrollingListBox whose new rows appear in white and
// fade to their own colour over 5000 ms (the first cell of each row).
// Game thread only.

#include <cstdint>

#include "game/screens/widgets/ScrollingListBox.h"

class FadingTextList : public ScrollingListBox {
 public:
  static constexpr uint32_t kFadeMs = 5000;
  static constexpr uint32_t kNoStart = 0xFFFFFFFFu;

  explicit FadingTextList(EventHandler* parent) : ScrollingListBox(parent) {}

  void execute() override;
  void AddRow(const xColor* colour, const ListFont* font, Texts texts) override;
  void Clear() override;
  void CopyCell(int32_t to, int32_t from) override;
  using ScrollingListBox::AddRow;

  int32_t GetFadeState(int32_t cell) const;

 private:
  struct Fade {
    uint32_t start = kNoStart;
    xColor from;
    xColor to;
    int32_t state = 2;  // 1 fading, 2 done
  };
  void SizeFades();

  xVector<Fade> fades_;
  int16_t fading_ = 0;
};
