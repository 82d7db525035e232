// off4enc: makes an 'off4' sprite resource.
//
//   off4enc OUT.off4 IMAGE.png [IMAGE.png ...]   one frame per indexed PNG, each one part
//   off4enc OUT.off4 --table DESCRIPTION.txt     frames and parts as described
//
// A description has one statement a line (# starts a comment):
//   threshold T                      parts numbered above T are translucent
//   part P FILE.png                  part P from an indexed PNG (beside the description)
//   part P pixels W H v v v ...      part P from W x H hex pixel values
//   frame K L T R B [alias A]        frame K with its rectangle (record A's parts)
//   use FLAGS L T R B P              a part entry of the last frame (FLAGS in hex,
//                                    high byte the layer)
#include <cstdio>
#include <fstream>
#include <string>

#include "off4_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: off4enc OUT.off4 IMAGE.png ... | off4enc OUT.off4 --table DESCRIPTION.txt\n");
    return 2;
  }
  off4tool::Sprite sprite;
  std::string error;
  if (std::string(argv[2]) == "--table") {
    if (argc != 4 || !off4tool::readDescription(argv[3], &sprite, &error)) {
      std::fprintf(stderr, "off4enc: %s\n", error.empty() ? "--table needs one description" : error.c_str());
      return 1;
    }
  } else {
    for (int i = 2; i < argc; ++i) {
      off4tool::Image image;
      if (!off4tool::readIndexedPng(argv[i], &image, &error)) {
        std::fprintf(stderr, "off4enc: %s: %s\n", argv[i], error.c_str());
        return 1;
      }
      off4tool::Frame frame;
      frame.right = static_cast<int16_t>(image.width);
      frame.bottom = static_cast<int16_t>(image.height);
      off4tool::PartUse use;
      use.right = frame.right;
      use.bottom = frame.bottom;
      use.part = static_cast<int16_t>(sprite.parts.size() + 1);
      frame.parts.push_back(use);
      sprite.frames.push_back(frame);
      sprite.parts.push_back(image);
    }
  }
  const std::vector<uint8_t> bytes = off4tool::buildOff4(sprite);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "off4enc: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
