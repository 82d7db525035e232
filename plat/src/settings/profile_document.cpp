/*
 * Parses the text of a settings file once, at construction, into sections and entries that are
 * offsets into that text, and builds edited texts from it. Lookups go through two indexes made by
 * the parse: lower-cased section names, and per section the entries sorted by key. An edit finds
 * its line or section by the same lookups, then splices a copy of the text, so comments and lines
 * outside the edited range come through byte for byte. The document itself does not change; an
 * edit shows only in a document built from the returned text.
 */
#include "settings/profile_document.h"

#include <algorithm>

#include "files/case_lookup.h"

namespace plat {
namespace {

// Stray carriage returns (a bare CR at the end of a file, CR CR LF) count as blanks.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Keys compared with ASCII case ignored: <0, 0 or >0.
int compareKeys(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(lowered(a[i])), y = static_cast<unsigned char>(lowered(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// One pair goes, and only when both ends carry the same quote: 'a' gives a, while "a' stays as it
// is. The size test keeps a lone quote from counting as both ends.
std::string_view withoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

ProfileDocument::ProfileDocument(std::string text) : text_(std::move(text)) {
  if (text_.size() > kMaxFileSize) {
    tooLarge_ = true;
    return;
  }
  parse();
}

void ProfileDocument::parse() {
  size_t at = 0;
  if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
  lineBegins_.reserve(static_cast<size_t>(std::count(text_.begin() + static_cast<ptrdiff_t>(at), text_.end(), '\n')) + 1);
  ProfileSection* current = nullptr;
  while (at < text_.size()) {
    const size_t begin = at;
    const size_t newline = text_.find('\n', at);
    size_t contentEnd = newline == std::string::npos ? text_.size() : newline;
    if (contentEnd > begin && text_[contentEnd - 1] == '\r') --contentEnd;
    at = newline == std::string::npos ? text_.size() : newline + 1;
    const size_t index = lineBegins_.size();
    lineBegins_.push_back(static_cast<uint32_t>(begin));

    // Only the first kMaxLineLength bytes of a line count.
    size_t length = contentEnd - begin;
    // The cut keeps key and value lengths within their 16-bit fields. It affects only what is
    // read: the line's full extent still counts when an edit replaces or deletes it.
    if (length > kMaxLineLength) length = kMaxLineLength;
    const std::string_view content = trimmed(std::string_view(text_).substr(begin, length));
    if (content.empty()) continue;

    if (content.front() == '[') {
      // A section runs up to the next header, so comments and blank lines before that header
      // belong to the earlier section.
      if (current) current->endLine = index;
      const size_t close = content.find(']');
      ProfileSection section;
      // Without a ']' the rest of the line is the name: "[a" and "[a]b" both give a.
      section.name = std::string(trimmed(content.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                                           : close - 1)));
      section.headerLine = index;
      section.lastEntryLine = index;
      // emplace keeps the index already there, so of several sections with one name the first is
      // the one found; the others are still listed in sections_.
      firstSection_.emplace(asciiLower(section.name), sections_.size());
      sections_.push_back(std::move(section));
      // push_back may move the sections, so the pointer is taken again after each one.
      current = &sections_.back();
      continue;
    }
    // Lines skipped here and below give no entry but keep their place in lineBegins_, so line
    // numbers stay true to the text.
    if (!current || content.front() == ';') continue;
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(content.substr(0, equals));
    if (key.empty()) continue;
    const std::string_view value = withoutQuotes(trimmed(content.substr(equals + 1)));
    current->lastEntryLine = index;
    // The subtractions hold only because trimmed and withoutQuotes return parts of the view they
    // are given, even when the result is empty; a helper returning a copy would break the offsets.
    current->entries.push_back(ProfileEntry{static_cast<uint32_t>(key.data() - text_.data()),
                                            static_cast<uint32_t>(value.data() - text_.data()),
                                            static_cast<uint32_t>(index), static_cast<uint16_t>(key.size()),
                                            static_cast<uint16_t>(value.size())});
  }
  if (current) current->endLine = lineBegins_.size();
  for (ProfileSection& section : sections_) {
    section.entries.shrink_to_fit();
    section.byKey.resize(section.entries.size());
    for (uint32_t i = 0; i < section.byKey.size(); ++i) section.byKey[i] = i;
    const std::vector<ProfileEntry>& entries = section.entries;
    // The sort must be stable: equal keys stay in file order, so the lower_bound in findEntry
    // lands on the first of them.
    std::stable_sort(section.byKey.begin(), section.byKey.end(), [this, &entries](uint32_t a, uint32_t b) {
      return compareKeys(keyOf(entries[a]), keyOf(entries[b])) < 0;
    });
  }
}

ProfileDocument::Line ProfileDocument::line(size_t index) const {
  return Line{lineBegins_[index], index + 1 < lineBegins_.size() ? lineBegins_[index + 1] : text_.size()};
}

const ProfileSection* ProfileDocument::findSection(std::string_view name) const {
  const auto found = firstSection_.find(asciiLower(trimmed(name)));
  return found == firstSection_.end() ? nullptr : &sections_[found->second];
}

const ProfileEntry* ProfileDocument::findEntry(const ProfileSection& section, std::string_view key) const {
  const std::string_view wanted = trimmed(key);
  const auto found = std::lower_bound(section.byKey.begin(), section.byKey.end(), wanted,
                                      [this, &section](uint32_t index, std::string_view k) {
                                        return compareKeys(keyOf(section.entries[index]), k) < 0;
                                      });
  if (found == section.byKey.end() || compareKeys(keyOf(section.entries[*found]), wanted) != 0) return nullptr;
  return &section.entries[*found];
}

// Puts with in place of the bytes from begin up to end: equal offsets insert, and an empty with
// deletes.
std::string ProfileDocument::replaced(size_t begin, size_t end, std::string_view with) const {
  std::string result;
  result.reserve(text_.size() + with.size());
  result.append(text_, 0, begin);
  result.append(with);
  result.append(text_, end, std::string::npos);
  return result;
}

std::string ProfileDocument::withValue(std::string_view section, std::string_view key, std::string_view value) const {
  std::string line;
  line.reserve(key.size() + value.size() + 3);
  // The value is written as given, without added quotes, so blanks around it or an outer pair of
  // quotes are gone when it is read back.
  line.append(trimmed(key)).append("=").append(value).append("\r\n");

  const ProfileSection* found = findSection(section);
  if (!found) {
    std::string result = text_;
    // Without this the new header would be joined to an unterminated last line and not be seen as
    // a header.
    if (!result.empty() && result.back() != '\n') result += "\r\n";
    result.append("[").append(trimmed(section)).append("]\r\n").append(line);
    return result;
  }
  if (const ProfileEntry* entry = findEntry(*found, key)) {
    // The whole line is replaced, terminator included, so the key takes the caller's spelling and
    // the line ends in CR LF whatever it had before.
    const Line old = this->line(entry->line);
    return replaced(old.begin, old.end, line);
  }
  // In a section without entries this is the header line, so the first key goes directly below it.
  const Line anchor = this->line(found->lastEntryLine);
  // The file's last line may lack its line end (or end in a bare CR).
  if (text_[anchor.end - 1] != '\n') line.insert(0, "\r\n");
  return replaced(anchor.end, anchor.end, line);
}

std::string ProfileDocument::withoutKey(std::string_view section, std::string_view key) const {
  const ProfileSection* found = findSection(section);
  const ProfileEntry* entry = found ? findEntry(*found, key) : nullptr;
  // Only the entry that lookups find is removed. With k=1 and k=2 in one section, deleting k
  // leaves k=2, which is found from then on.
  if (!entry) return text_;
  const Line old = line(entry->line);
  return replaced(old.begin, old.end, {});
}

std::string ProfileDocument::withoutSection(std::string_view section) const {
  const ProfileSection* found = findSection(section);
  if (!found) return text_;
  const size_t begin = lineBegins_[found->headerLine];
  // endLine equals the number of lines for the last section, which has no following line to look
  // up and so reaches to the end of the text.
  const size_t end = found->endLine < lineBegins_.size() ? lineBegins_[found->endLine] : text_.size();
  return replaced(begin, end, {});
}

}  // namespace plat
