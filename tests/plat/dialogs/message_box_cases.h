#pragma once
// The message boxes drawn into golden images, shared by the headless test
// and the real-screen test under Xvfb.

#include <vector>

#include "plat/msgbox.h"

namespace dialog_test {

struct MessageBoxCase {
  const char* golden;
  const char* caption;
  const char* text;
  plat::UINT style;
  int answer;  // the button the test answers with
};

inline std::vector<MessageBoxCase> messageBoxCases() {
  using namespace plat;
  return {
      {"msgbox-question", "Leave the room", "You are in a game.\nLeave the room and lose your score?",
       MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {"msgbox-error", "Connection", "The server closed the connection.", MB_OK | MB_ICONHAND, IDOK},
      {"msgbox-plain", "Notice", "Saved.", MB_OKCANCEL, IDCANCEL},
  };
}

}  // namespace dialog_test
