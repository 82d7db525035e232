/*
 * Unpacks a four-character code into text, highest byte first: 0x6F666634 gives "off4".
 */
#include "duvo/media/FourCharTag.h"

const char* FourCharTagText(uint32_t tag) {
  static char text[5];
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
  text[4] = 0;
  return text;
}
