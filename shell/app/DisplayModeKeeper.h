#pragma once
// The full-screen display mode of the main window: set when the window is
// shown in full screen, restored on every way out the shell controls (quit,
// WM_CLOSE, minimizing, stopping the services, the game's own end, SIGTERM,
// and the object's destruction), set again when the window is restored.
// The mode goes through plat, which keeps the real screen mode where it can
// and shows the windows letterboxed at the shell's size instead.
//
// Threads: Apply on the thread that shows the main window, Restore from any;
// the flag is atomic and a restore happens once per change.

#include <atomic>

namespace shell {

class DisplayModeKeeper {
 public:
  enum class Result {
    kUnchanged,     // windowed, or the screen already has the size
    kChanged,       // the mode was changed; Restore puts it back
    kDepthTooLow,   // fewer than 16 bits a pixel (message 114)
    kRefused,       // the change was refused (message 115)
  };
  static constexpr int kDefaultWidth = 800;
  static constexpr int kDefaultHeight = 600;

  ~DisplayModeKeeper() { Restore(); }

  // Windowed: kUnchanged, nothing is looked at. Full screen: the target is
  // width x height, 800 x 600 when either is 0; the depth stays.
  Result Apply(bool fullScreen, int width, int height);
  void Restore();
  bool Changed() const { return changed_; }
  // The size Apply aimed at last.
  int TargetWidth() const { return targetWidth_; }
  int TargetHeight() const { return targetHeight_; }

 private:
  std::atomic<bool> changed_{false};
  int targetWidth_ = 0;
  int targetHeight_ = 0;
};

}  // namespace shell
