#pragma once
// Error frames: a 16-bit code raised anywhere travels to the innermost frame.
//
// A frame is a guarded scope. Raising unwinds with a C++ exception, so local
// objects with destructors are destroyed on the way and no statement after the
// raise runs. The exception type is private to the library and never crosses
// an export: every entry point runs its work under a frame or catches all.
// Game thread only: the chain, the code and the subject are plain globals.

#include <cstdint>
#include <utility>

// One link of the frame chain; lives on the stack of a guarded function.
class xErrorFrame {
 public:
  xErrorFrame();   // pushes this frame
  ~xErrorFrame();  // pops it (frames nest strictly)
  xErrorFrame(const xErrorFrame&) = delete;
  xErrorFrame& operator=(const xErrorFrame&) = delete;
  xErrorFrame* previous() const { return previous_; }

 private:
  xErrorFrame* previous_;
};

// What a raise throws; caught only by xGuard (and by the library's exports).
struct xErrorRaise {
  int16_t code;
};

// Innermost frame, null when none.
extern xErrorFrame* xErrorFrameTop;
// Code of the last raise; a guarded function stores its result here.
extern int16_t xErrorCode;

// Stores `code` in xErrorCode; a non-zero code with a frame on the chain
// leaves for the innermost frame and does not return. Otherwise returns 0.
int xThrow(int16_t code);

// Runs `body` under a new frame and returns the code it raised (0 when it
// completed). The frame is popped before the code is stored in xErrorCode.
template <class Body>
int16_t xGuard(Body&& body) {
  int16_t code = 0;
  {
    xErrorFrame frame;
    try {
      std::forward<Body>(body)();
    } catch (const xErrorRaise& raise) {
      code = raise.code;
    }
  }
  xErrorCode = code;
  return code;
}

// Sets the error subject: null empties it, otherwise " (" + name cut to 251
// characters + ")".
void xSetErrorSubject(const char* name);
// The subject text (empty or " (name)"); valid until the next set.
const char* xGetErrorSubject();
// Number of frames on the chain (for checks and tests).
int xErrorFrameDepth();
