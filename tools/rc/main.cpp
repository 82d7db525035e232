// zevrc: compiles a resource script into the resource blob of a module.
//
//   zevrc SCRIPT OUTPUT [--depfile FILE]
//
// File names in the script are resolved against the script's folder. With
// --depfile, a make-style dependency line lists the script and every file it
// pulled in, so the build redoes the blob when any of them changes.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "BlobWriter.h"
#include "ScriptParser.h"

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string escapeForMake(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  std::string script, output, depfile;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--depfile" && i + 1 < argc) {
      depfile = argv[++i];
    } else if (script.empty()) {
      script = argument;
    } else if (output.empty()) {
      output = argument;
    } else {
      script.clear();
      break;
    }
  }
  if (script.empty() || output.empty()) {
    std::fprintf(stderr, "usage: zevrc SCRIPT OUTPUT [--depfile FILE]\n");
    return 2;
  }
  std::ifstream input(script, std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "zevrc: cannot read %s\n", script.c_str());
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());

  zevrc::ResourceScript parsed;
  zevrc::ScriptParser parser(std::move(text), script, folderOf(script));
  if (!parser.parse(parsed)) {
    std::fprintf(stderr, "%s\n", parser.error().c_str());
    return 1;
  }
  const std::vector<uint8_t> blob = zevrc::writeBlob(parsed);
  if (!writeFile(output, blob.data(), blob.size())) {
    std::fprintf(stderr, "zevrc: cannot write %s\n", output.c_str());
    return 1;
  }
  if (!depfile.empty()) {
    std::string line = escapeForMake(output) + ": " + escapeForMake(script);
    for (const auto& file : parsed.inputFiles) line += " " + escapeForMake(file);
    line += "\n";
    if (!writeFile(depfile, line.data(), line.size())) {
      std::fprintf(stderr, "zevrc: cannot write %s\n", depfile.c_str());
      return 1;
    }
  }
  return 0;
}
