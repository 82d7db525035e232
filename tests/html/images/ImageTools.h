#pragma once
// Fixture images for the decoder tests, made by the tools a user would have
// made them with (cjpeg, gifsicle, ImageMagick's convert) in a folder of the
// test process, and the tools' own readings of them (djpeg, convert) to
// compare with. Commands are run with popen; every argument is ours.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "html/Picture.h"

namespace html::test {

inline std::string ImageFolder() {
  static const std::string folder = [] {
    const char* binary = std::getenv("ZEV_BINARY_DIR");
    std::string f = std::string(binary ? binary : "/tmp") + "/test-output/html-images/" + std::to_string(::getpid());
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

inline std::vector<uint8_t> RunTool(const std::string& command) {
  std::vector<uint8_t> out;
  if (FILE* p = popen(command.c_str(), "r")) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.insert(out.end(), buffer, buffer + n);
    pclose(p);
  }
  return out;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A PPM picture of smooth gradients and a few hard edges, so that chroma
// subsampling, upsampling and quantisation all show.
inline std::string MakePPM(const std::string& name, int w, int h) {
  std::string path = ImageFolder() + "/" + name + ".ppm";
  std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  std::vector<uint8_t> data(head.begin(), head.end());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool box = x > w / 3 && x < w / 2 && y > h / 4 && y < 3 * h / 4;
      data.push_back(static_cast<uint8_t>(box ? 250 : x * 255 / std::max(1, w - 1)));
      data.push_back(static_cast<uint8_t>(box ? 20 : y * 255 / std::max(1, h - 1)));
      data.push_back(static_cast<uint8_t>(box ? 40 : (x + y) * 7 & 0xFF));
    }
  WriteBytes(path, data);
  return path;
}

// The pixels of a binary PPM (P6) or PGM (P5) as 0x00RRGGBB.
inline Picture ParsePNM(const std::vector<uint8_t>& file) {
  Picture picture;
  if (file.size() < 2 || file[0] != 'P' || (file[1] != '6' && file[1] != '5')) return picture;
  const bool grey = file[1] == '5';
  size_t pos = 2;
  int fields[3] = {0, 0, 0};
  for (int& f : fields) {
    while (pos < file.size() && std::isspace(file[pos])) ++pos;
    while (pos < file.size() && std::isdigit(file[pos])) f = f * 10 + (file[pos++] - '0');
  }
  ++pos;  // the one blank after the maximum
  picture = Picture(fields[0], fields[1]);
  const size_t step = grey ? 1 : 3;
  if (file.size() < pos + picture.pixels.size() * step) return Picture();
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint8_t* p = file.data() + pos + i * step;
    picture.pixels[i] = grey ? (uint32_t{p[0]} * 0x010101u) : (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  return picture;
}

// convert's reading of every frame of an image as RGBA, one vector per frame.
struct RGBAFrame {
  std::vector<uint32_t> rgb;
  std::vector<uint8_t> alpha;
};
inline std::vector<RGBAFrame> ConvertFrames(const std::string& path, const std::string& options, int w, int h) {
  std::vector<uint8_t> raw = RunTool("/usr/bin/convert '" + path + "' " + options + " -depth 8 rgba:-");
  std::vector<RGBAFrame> frames;
  const size_t frameBytes = static_cast<size_t>(w) * h * 4;
  for (size_t at = 0; frameBytes && at + frameBytes <= raw.size(); at += frameBytes) {
    RGBAFrame f;
    for (size_t i = at; i < at + frameBytes; i += 4) {
      f.rgb.push_back((uint32_t{raw[i]} << 16) | (uint32_t{raw[i + 1]} << 8) | raw[i + 2]);
      f.alpha.push_back(raw[i + 3]);
    }
    frames.push_back(std::move(f));
  }
  return frames;
}

}  // namespace html::test
