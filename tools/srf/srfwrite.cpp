// srfwrite: builds an SRF file from files on disk.
//   srfwrite [-2] OUT.srf TYPE:ID=FILE ...     (TYPE is four characters, e.g. Mn01)
//   srfwrite [-2] OUT.srf Ver :1=@1.2.3.4      (an argument after "@" is the data itself)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/srf/srf_writer.h"

// Loads every resource into memory before the output is opened, so a bad argument or an unreadable
// input leaves an existing output file untouched. Returns 2 for wrong usage and 1 for a file that
// cannot be read or written.
int main(int argc, char** argv) {
  srftool::SrfWriteOptions options;
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "-2") == 0) {
    options.version = 2;
    ++arg;
  }
  if (arg >= argc) {
    std::fprintf(stderr, "usage: srfwrite [-2] OUT.srf TYPE:ID=FILE|@TEXT ...\n");
    return 2;
  }
  std::string out = argv[arg++];
  std::vector<srftool::SrfResource> resources;
  for (; arg < argc; ++arg) {
    std::string spec = argv[arg];
    // The search starts behind the four type characters, so a colon within the type does not
    // count.
    size_t colon = spec.find(':', 4);
    size_t equals = spec.find('=');
    // Seven characters are four of type, the colon, one digit and the equals sign.
    if (spec.size() < 7 || colon != 4 || equals == std::string::npos) {
      std::fprintf(stderr, "srfwrite: bad resource %s\n", spec.c_str());
      return 2;
    }
    srftool::SrfResource r;
    r.type = srftool::fourCharTag(spec.substr(0, 4).c_str());
    // Text that is not a number gives id 0.
    r.id = static_cast<int32_t>(std::strtol(spec.substr(5, equals - 5).c_str(), nullptr, 10));
    std::string source = spec.substr(equals + 1);
    if (!source.empty() && source[0] == '@') {
      // A lone "@" makes a resource of zero length.
      r.data.assign(source.begin() + 1, source.end());
    } else {
      std::ifstream in(source, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "srfwrite: cannot read %s\n", source.c_str());
        return 1;
      }
      // The stream buffer iterators copy each byte, including white space that formatted reading
      // would skip.
      r.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    resources.push_back(std::move(r));
  }
  if (!srftool::writeFile(out, srftool::buildSrf(resources, options))) {
    std::fprintf(stderr, "srfwrite: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
