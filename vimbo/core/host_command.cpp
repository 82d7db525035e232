/*
 * Matches a GetURL request against one command by case-folded comparison, stores the scale mode it
 * asks for, then calls UpdateLayout, which reads that mode and so must come second.
 */
#include "vimbo/core/host_command.h"

namespace vimbo {
namespace {

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// ASCII letters compared without regard to case.
bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (Fold(*a) != Fold(*b)) return false;
  }
  return *a == *b;
}

bool StartsWithText(const char* text, const char* prefix, const char** rest) {
  for (; *prefix; ++prefix, ++text) {
    if (!*text || Fold(*text) != Fold(*prefix)) return false;
  }
  *rest = text;
  return true;
}

}  // namespace

bool ApplyHostCommand(MoviePlayer& player, const char* url, const char* target) {
  const char* command = nullptr;
  if (!url || !target || !StartsWithText(url, "fscommand:", &command)) return false;
  if (!SameText(command, "allowscale")) return false;
  // A target other than "true" or "yes", the empty string included, selects no scale.
  player.scaleMode = (SameText(target, "true") || SameText(target, "yes")) ? kScaleShowAll : kScaleNoScale;
  player.UpdateLayout(2);
  return true;
}

}  // namespace vimbo
