#pragma once
// While it lives, a message box that opens with no answer queued for it is a
// failure of the running test, and is closed at once (with Cancel), so that
// the test goes on to fail instead of waiting for an answer that never comes.
#include <gtest/gtest.h>

#include "plat/msgbox.h"

namespace testing_support {

class UnscriptedMessageBoxesFail {
 public:
  UnscriptedMessageBoxesFail()
      : previous_(plat::setMessageBoxPresenter([](const plat::MessageBoxRecord& record) {
          if (!record.open) return;
          ADD_FAILURE() << "a message box no answer was queued for: \"" << record.caption << "\": \"" << record.text
                        << "\"";
          (void)plat::answerMessageBox(record.serial, plat::IDCANCEL);
        })) {}
  ~UnscriptedMessageBoxesFail() { plat::setMessageBoxPresenter(previous_); }
  UnscriptedMessageBoxesFail(const UnscriptedMessageBoxesFail&) = delete;
  UnscriptedMessageBoxesFail& operator=(const UnscriptedMessageBoxesFail&) = delete;

 private:
  plat::MessageBoxPresenter previous_;
};

}  // namespace testing_support
