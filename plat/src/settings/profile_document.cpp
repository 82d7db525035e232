#include "settings/profile_document.h"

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
  ProfileSection* current = nullptr;
  while (at < text_.size()) {
    Line line;
    line.begin = at;
    const size_t newline = text_.find('\n', at);
    line.end = newline == std::string::npos ? text_.size() : newline + 1;
    line.contentEnd = newline == std::string::npos ? text_.size() : newline;
    if (line.contentEnd > line.begin && text_[line.contentEnd - 1] == '\r') --line.contentEnd;
    at = line.end;
    const size_t index = lines_.size();
    lines_.push_back(line);

    // Only the first kMaxLineLength bytes of a line count.
    size_t length = line.contentEnd - line.begin;
    if (length > kMaxLineLength) length = kMaxLineLength;
    const std::string_view content = trimmed(std::string_view(text_).substr(line.begin, length));
    if (content.empty()) continue;

    if (content.front() == '[') {
      if (current) current->endLine = index;
      const size_t close = content.find(']');
      ProfileSection section;
      section.name = std::string(trimmed(content.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                                           : close - 1)));
      section.headerLine = index;
      section.lastEntryLine = index;
      firstSection_.emplace(asciiLower(section.name), sections_.size());
      sections_.push_back(std::move(section));
      current = &sections_.back();
      continue;
    }
    if (!current || content.front() == ';') continue;
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(content.substr(0, equals));
    if (key.empty()) continue;
    ProfileEntry entry;
    entry.key = std::string(key);
    entry.value = std::string(withoutQuotes(trimmed(content.substr(equals + 1))));
    entry.line = index;
    current->lastEntryLine = index;
    current->firstByKey.emplace(asciiLower(key), current->entries.size());
    current->entries.push_back(std::move(entry));
  }
  if (current) current->endLine = lines_.size();
}

const ProfileSection* ProfileDocument::findSection(std::string_view name) const {
  const auto found = firstSection_.find(asciiLower(trimmed(name)));
  return found == firstSection_.end() ? nullptr : &sections_[found->second];
}

const ProfileEntry* ProfileDocument::findEntry(const ProfileSection& section, std::string_view key) {
  const auto found = section.firstByKey.find(asciiLower(trimmed(key)));
  return found == section.firstByKey.end() ? nullptr : &section.entries[found->second];
}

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
  line.append(trimmed(key)).append("=").append(value).append("\r\n");

  const ProfileSection* found = findSection(section);
  if (!found) {
    std::string result = text_;
    if (!result.empty() && result.back() != '\n') result += "\r\n";
    result.append("[").append(trimmed(section)).append("]\r\n").append(line);
    return result;
  }
  if (const ProfileEntry* entry = findEntry(*found, key)) {
    const Line& old = lines_[entry->line];
    return replaced(old.begin, old.end, line);
  }
  const Line& anchor = lines_[found->lastEntryLine];
  // The file's last line may lack its line end (or end in a bare CR).
  if (text_[anchor.end - 1] != '\n') line.insert(0, "\r\n");
  return replaced(anchor.end, anchor.end, line);
}

std::string ProfileDocument::withoutKey(std::string_view section, std::string_view key) const {
  const ProfileSection* found = findSection(section);
  const ProfileEntry* entry = found ? findEntry(*found, key) : nullptr;
  if (!entry) return text_;
  const Line& old = lines_[entry->line];
  return replaced(old.begin, old.end, {});
}

std::string ProfileDocument::withoutSection(std::string_view section) const {
  const ProfileSection* found = findSection(section);
  if (!found) return text_;
  const size_t begin = lines_[found->headerLine].begin;
  const size_t end = found->endLine < lines_.size() ? lines_[found->endLine].begin : text_.size();
  return replaced(begin, end, {});
}

}  // namespace plat
