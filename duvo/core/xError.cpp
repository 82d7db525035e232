/*
 * Keeps the frame chain, the last code and the subject text in globals. xThrow records the code
 * before it decides whether to throw, and without a frame it returns, so callers must still handle
 * the failure themselves.
 */
#include "duvo/core/xError.h"

#include <cstring>

xErrorFrame* xErrorFrameTop = nullptr;
int16_t xErrorCode = 0;

namespace {
constexpr size_t kSubjectSize = 256;
// 251 name bytes plus the space, two brackets and terminator make 255, within the buffer.
constexpr size_t kSubjectNameMax = 251;
char errorSubject[kSubjectSize];
}  // namespace

xErrorFrame::xErrorFrame() : previous_(xErrorFrameTop) { xErrorFrameTop = this; }

xErrorFrame::~xErrorFrame() { xErrorFrameTop = previous_; }

int xThrow(int16_t code) {
  xErrorCode = code;
  if (code != 0 && xErrorFrameTop != nullptr) throw xErrorRaise{code};
  return 0;
}

void xSetErrorSubject(const char* name) {
  if (name == nullptr) {
    errorSubject[0] = '\0';
    return;
  }
  size_t length = strnlen(name, kSubjectNameMax);
  errorSubject[0] = ' ';
  errorSubject[1] = '(';
  std::memcpy(errorSubject + 2, name, length);
  errorSubject[2 + length] = ')';
  errorSubject[3 + length] = '\0';
}

const char* xGetErrorSubject() { return errorSubject; }

int xErrorFrameDepth() {
  int depth = 0;
  for (xErrorFrame* frame = xErrorFrameTop; frame != nullptr; frame = frame->previous()) ++depth;
  return depth;
}
