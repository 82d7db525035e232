// swfwrite DESCRIPTION OUTPUT: writes the movie a text description describes
// (see tools/swf/swf_description.h for the lines it takes).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/swf/swf_description.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: swfwrite DESCRIPTION OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "swfwrite: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<uint8_t> movie;
  std::string error;
  // The output is opened only after the description has parsed, so a bad description leaves an
  // existing output file as it was.
  if (!swf::ParseMovieDescription(text.str(), movie, error)) {
    std::fprintf(stderr, "swfwrite: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Binary mode keeps the movie's bytes from being changed by newline translation.
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
  // One check covers both a failed open and a failed write, as either leaves the stream in a
  // failed state.
  if (!out) {
    std::fprintf(stderr, "swfwrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
