// Image buttons: their ids, the messages posted to the game window, a
// disabled button that posts nothing and never navigates, and the game's
// enable message reaching only the first button of an id.
#include <gtest/gtest.h>

#include <vector>

#include "app/ButtonHook.h"
#include "html/DocumentImageElement.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

class ButtonHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::WindowClass wc;
    wc.className = "ButtonHookGame";
    wc.windowProc = &plat::defWindowProc;
    (void)plat::registerClass(wc);
    game_ = plat::createWindow(0, "ButtonHookGame", "game", plat::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
  }
  void TearDown() override { plat::destroyWindow(game_); }
  // The button messages waiting for the game window: (message, id).
  std::vector<std::pair<plat::UINT, int>> Posted() {
    std::vector<std::pair<plat::UINT, int>> out;
    plat::MSG msg;
    while (plat::peekMessage(&msg, game_, shell::WM_BUTTON_ENTER, shell::WM_BUTTON_REGISTERED, plat::PM_REMOVE))
      out.emplace_back(msg.message, static_cast<int>(msg.wParam));
    return out;
  }
  html::DocumentImageElement first_{nullptr, 0, nullptr}, second_{nullptr, 0, nullptr};
  plat::HWND game_ = nullptr;
  shell::ButtonHook hook_;
};

TEST_F(ButtonHookTest, TheHookParameterIsTheButtonsDecimalId) {
  const std::pair<const char*, int> cases[] = {{"12", 12}, {"7abc", 7}, {"rules", 0}, {"", 0}, {"-3", -3}};
  for (const auto& [param, id] : cases) {
    html::DocumentImageElement element(nullptr, 0, nullptr);
    EXPECT_EQ(hook_.Register(&element, nullptr, param), id) << param;
    hook_.Unregister(id, &element, nullptr);
  }
  EXPECT_EQ(hook_.ButtonCount(), 0u);
}

TEST_F(ButtonHookTest, MessagesBeforeTheGameWindowIsKnownAreLost) {
  hook_.Register(&first_, nullptr, "1");
  hook_.OnClick(&first_, nullptr);
  hook_.SetGameWindow(game_);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(ButtonHookTest, ButtonsReportTheirEventsAndADisabledOneStaysSilent) {
  hook_.SetGameWindow(game_);
  hook_.Register(&first_, nullptr, "5");
  EXPECT_TRUE(hook_.OnMouseEnter(&first_, nullptr));
  hook_.OnMouseLeave(&first_, nullptr);
  EXPECT_FALSE(hook_.OnClick(&first_, nullptr)) << "a click never follows the link";
  using P = std::pair<plat::UINT, int>;
  EXPECT_EQ(Posted(), (std::vector<P>{{shell::WM_BUTTON_REGISTERED, 5},
                                      {shell::WM_BUTTON_ENTER, 5},
                                      {shell::WM_BUTTON_LEAVE, 5},
                                      {shell::WM_BUTTON_CLICK, 5}}));

  hook_.SetEnabled(5, false);
  EXPECT_TRUE(first_.IsDisabled());
  EXPECT_FALSE(hook_.OnClick(&first_, nullptr));
  EXPECT_TRUE(Posted().empty());
  hook_.SetEnabled(5, true);
  EXPECT_FALSE(first_.IsDisabled());

  // An element that is no button is left to the page.
  html::DocumentImageElement other(nullptr, 0, nullptr);
  EXPECT_FALSE(hook_.OnMouseEnter(&other, nullptr));
  EXPECT_TRUE(Posted().empty());
}

TEST_F(ButtonHookTest, OnlyTheFirstButtonOfAnIdFollowsTheGame) {
  hook_.SetGameWindow(game_);
  hook_.Register(&first_, nullptr, "3");
  hook_.Register(&second_, nullptr, "3");
  (void)Posted();
  hook_.SetEnabled(3, false);
  // The table is ordered by element; whichever comes first there takes it.
  html::DocumentImageElement* firstInOrder = std::less<const void*>()(&first_, &second_) ? &first_ : &second_;
  html::DocumentImageElement* other = firstInOrder == &first_ ? &second_ : &first_;
  EXPECT_TRUE(firstInOrder->IsDisabled());
  EXPECT_FALSE(other->IsDisabled());
  hook_.OnClick(other, nullptr);
  EXPECT_EQ(Posted(), (std::vector<std::pair<plat::UINT, int>>{{shell::WM_BUTTON_CLICK, 3}}));
}

// A page that registers the same element again (a layout done anew) leaves
// its entry as it was: the first id, and the state the game gave it.
TEST_F(ButtonHookTest, AButtonRegisteredAgainKeepsItsEntry) {
  hook_.SetGameWindow(game_);
  hook_.Register(&first_, nullptr, "5");
  hook_.SetEnabled(5, false);
  hook_.Register(&first_, nullptr, "6");
  EXPECT_EQ(hook_.ButtonCount(), 1u);
  (void)Posted();
  hook_.OnClick(&first_, nullptr);
  EXPECT_TRUE(Posted().empty()) << "the entry lost the game's disabling";
  hook_.SetEnabled(5, true);
  hook_.OnClick(&first_, nullptr);
  EXPECT_EQ(Posted(), (std::vector<std::pair<plat::UINT, int>>{{shell::WM_BUTTON_CLICK, 5}}));
}

}  // namespace
