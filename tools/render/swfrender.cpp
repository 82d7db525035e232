// swfrender [--frame N] [--size WxH] [--format 32|24|565|555|8] [--top-down] [--low-quality] INPUT OUTPUT.png
//
// Plays a movie headless for N frame delays of the host's time, as the play
// window plays it (the FSCommand "allowscale" obeyed; a streaming sound played
// on a silent device sets the frame clock), and writes its frame buffer as a
// PNG. INPUT is a .swf movie or a text
// description of one (tools/swf/swf_description.h). The size defaults to the
// movie's own frame size in pixels; the format to 32 bits. Format 8 draws on
// a simulated 8-bit screen whose system palette holds the standard palette.
// High quality (anti-aliased) unless --low-quality.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/display.h"
#include "tools/render/headless_movie.h"
#include "tools/swf/swf_description.h"
#include "vimbo/render/frame_buffer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: swfrender [--frame N] [--size WxH] [--format 32|24|565|555|8] [--top-down] [--low-quality] "
               "INPUT OUTPUT.png\n");
  return 2;
}

bool ReadMovie(const char* path, std::vector<uint8_t>& movie, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read it";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string bytes = text.str();
  if (bytes.size() >= 3 && bytes[1] == 'W' && bytes[2] == 'S') {
    movie.assign(bytes.begin(), bytes.end());
    return true;
  }
  return swf::ParseMovieDescription(bytes, movie, error);
}

}  // namespace

int main(int argc, char** argv) {
  // The sound plays on the null device: the command is never heard.
  setenv("ZEV_AUDIO", "null", 1);
  int frame = 0, width = 0, height = 0, format = vimbo::kFormat32;
  bool bottomUp = true, highQuality = true;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--frame" && i + 1 < argc) {
      frame = std::atoi(argv[++i]);
    } else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return Usage();
    } else if (a == "--format" && i + 1 < argc) {
      std::string f = argv[++i];
      format = f == "32" ? vimbo::kFormat32 : f == "24" ? vimbo::kFormat24 : f == "565" ? vimbo::kFormat565
               : f == "555" ? vimbo::kFormat555 : f == "8" ? vimbo::kFormat8Bit : -1;
      if (format < 0) return Usage();
    } else if (a == "--top-down") {
      bottomUp = false;
    } else if (a == "--low-quality") {
      highQuality = false;
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 2 || frame < 0) return Usage();
  std::vector<uint8_t> movie;
  std::string error;
  if (!ReadMovie(files[0], movie, error)) {
    std::fprintf(stderr, "swfrender: %s: %s\n", files[0], error.c_str());
    return 1;
  }
  if (format == vimbo::kFormat8Bit) vimbo::tools::UseStandardPaletteScreen();
  vimbo::FrameBuffer::ForceFormat(format, bottomUp);
  vimbo::tools::HeadlessMovie run(movie, width, height);
  run.player().highQuality = highQuality;
  if (!run.Start(error)) {
    std::fprintf(stderr, "swfrender: %s: %s\n", files[0], error.c_str());
    return 1;
  }
  for (int i = 0; i < frame; ++i) run.Tick();
  run.Render();
  std::vector<uint32_t> pixels = run.Pixels();
  if (!plat::savePng(files[1], pixels.data(), run.width(), run.height(), run.width() * 4)) {
    std::fprintf(stderr, "swfrender: cannot write %s\n", files[1]);
    return 1;
  }
  std::printf("swfrender: %s frame %d (%dx%d) -> %s\n", files[0], run.player().frame, run.width(), run.height(), files[1]);
  return 0;
}
