// zev_wordfilter: writes the word filter's text resource.
//   zev_wordfilter <word list, one entry per line> <output file>
// The output is the raw resource data (type "Text", id 1000) to put into the
// filter's resource file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "WordFilterResource.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zev_wordfilter <word list> <output>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "zev_wordfilter: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<std::string> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) entries.push_back(line);
  }
  std::vector<uint8_t> data = wordfilter::BuildResource(entries);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) {
    std::cerr << "zev_wordfilter: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
