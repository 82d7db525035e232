#pragma once
// The start-up progress dialog echoed on the terminal for the testbed's
// download run: each pass reads the dialog's lines and prints those that
// changed, with the bar's percentage, and says when the dialog shows.

#include <map>
#include <string>

#include "plat/types.h"

class ProgressEcho {
 public:
  // Reads dialog (the progress dialog's window; null: nothing) and prints
  // what changed since the last call.
  void Update(plat::HWND dialog);

 private:
  std::map<int, std::string> texts_;
  bool shown_ = false;
};
