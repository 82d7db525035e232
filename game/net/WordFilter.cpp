/*
 * Holds one list of lower-cased word patterns and checks words and sentences against it.
 * LoadFromBytes fills the list through an EncodedTextReader, Load gets the bytes from the
 * installed source, and CheckSentence splits a text into words for CheckWord. With no list loaded,
 * every word passes.
 */
#include "game/net/WordFilter.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "game/net/EncodedTextReader.h"

namespace {
std::unique_ptr<xVector<xString>> gList;
WordFilter::ResourceSource gSource;

xString lower(const char* text) {
  xString s = text;
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

namespace WordFilter {

void SetResourceSource(ResourceSource source) { gSource = std::move(source); }

bool LoadFromBytes(const uint8_t* data, size_t size) {
  if (!gList) gList = std::make_unique<xVector<xString>>();
  EncodedTextReader reader;
  if (!reader.Init(data, size)) {
    Clear();
    return false;
  }
  char line[WordTokenizer::kMaxLine + 1];
  while (reader.ReadLine(line, sizeof line))
    if (line[0]) gList->push_back(lower(line));
  // Lines are added to a list already held, and they go in before the checksums are compared, so a
  // mismatch drops the whole list, earlier loads included.
  if (reader.Checksum() != reader.ExpectedChecksum()) {
    Clear();
    return false;
  }
  return true;
}

void Load(int32_t resourceId) {
  if (resourceId == 0) resourceId = kDefaultResourceId;
  xVector<uint8_t> data;
  if (!gSource || !gSource(resourceId, &data)) {
    xThrow(ERR_FILE_MISSING);
    return;
  }
  if (!LoadFromBytes(data.data(), data.size())) xThrow(ERR_FILE_MISSING);
}

void Clear() { gList.reset(); }

size_t EntryCount() { return gList ? gList->size() : 0; }

int CheckWord(const char* word) {
  if (!gList) return 1;
  xString w = lower(word ? word : "");
  for (const xString& entry : *gList) {
    bool front = !entry.empty() && entry.front() == '*';
    // "*dog*" has both stars and the core "dog". The size test keeps a lone "*" from counting as
    // two stars, which would make the core's length, 1 - 1 - 1, wrap round below zero.
    bool back = entry.size() > (front ? 1u : 0u) && entry.back() == '*';
    xString core = entry.substr(front ? 1 : 0, entry.size() - (front ? 1 : 0) - (back ? 1 : 0));
    if (core.empty()) continue;  // a star alone filters nothing
    bool rejected;
    if (front && back) {
      rejected = w.find(core) != xString::npos;
    } else if (front) {
      size_t at = w.find(core);
      rejected = at != xString::npos && at + core.size() == w.size();
    } else if (back) {
      rejected = w.compare(0, core.size(), core) == 0;
    } else {
      rejected = w == core;
    }
    if (rejected) return 0;
  }
  return 1;
}

int CheckSentence(const char* text, char* buffer, int size) {
  char copy[1024];
  std::strncpy(copy, text ? text : "", sizeof copy - 1);
  copy[sizeof copy - 1] = '\0';
  // Anything but a letter separates words, so "bad!" is checked as "bad" and "a1b" as "a" and "b".
  for (char* p = copy; *p; ++p)
    if (!std::isalpha(static_cast<unsigned char>(*p))) *p = ' ';
  WordTokenizer words;
  int count = words.Tokenize(copy, WordTokenizer::kMaxLine);
  if (buffer && size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
  for (int i = 0; i < count; ++i) {
    if (CheckWord(words.GetWord(i))) continue;
    if (buffer && size > 0) {
      // With size 4, "abcdef" copies 4 characters and the last is then overwritten by the 0,
      // leaving "abc".
      size_t n = std::min(std::strlen(words.GetWord(i)) + 1, static_cast<size_t>(size));
      std::memcpy(buffer, words.GetWord(i), n);
      buffer[size - 1] = '\0';
    }
    return 0;
  }
  return 1;
}

}  // namespace WordFilter
