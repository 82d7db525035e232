/*
 * Splits and joins paths as plain text, taking both slash and backslash as separators and never
 * touching the file system.
 */
#include "plat/path.h"

namespace plat {

size_t lastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

std::string_view directoryPart(std::string_view path) {
  const size_t at = lastSeparator(path);
  // The separator is dropped, so /x and x both give an empty folder.
  return at == std::string_view::npos ? std::string_view{} : path.substr(0, at);
}

std::string_view fileNamePart(std::string_view path) {
  const size_t at = lastSeparator(path);
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string result(folder);
  if (!result.empty() && result.back() != '/' && result.back() != '\\') result += '/';
  result += name;
  return result;
}

}  // namespace plat
