#pragma once
// One parsed private-profile file and the edits made to it (internal).
// The rules are those of plat/profile.h. Immutable once built; safe to share
// between threads.
//
// A document is kept small beside its text (a settings file may be many
// megabytes): an entry's key and value are places in the document's own
// text, a line is remembered by where it begins, and a section finds its keys
// through their indexes sorted by key. A document is made where it stays
// (views handed out point into its text).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

// Where an entry's key and value lie in the document's text (read them
// through ProfileDocument::keyOf and valueOf): offsets rather than views, so
// that an entry takes 16 bytes, not 40, beside a line of text.
struct ProfileEntry {
  uint32_t keyBegin = 0;    // the key trimmed, as written
  uint32_t valueBegin = 0;  // the value trimmed, one pair of quotes removed
  uint32_t line = 0;
  uint16_t keyLength = 0;
  uint16_t valueLength = 0;
};

struct ProfileSection {
  std::string name;
  size_t headerLine = 0;
  size_t lastEntryLine = 0;  // the header line while the section has no entry
  size_t endLine = 0;        // one past the section's last line
  std::vector<ProfileEntry> entries;
  // Entry indexes sorted by key (case ignored), the first of equal keys first.
  std::vector<uint32_t> byKey;
};

class ProfileDocument {
 public:
  static constexpr size_t kMaxLineLength = 32 * 1024;
  static constexpr size_t kMaxFileSize = 16u << 20;
  // An entry's offsets and lengths fit its fields.
  static_assert(kMaxLineLength <= UINT16_MAX && kMaxFileSize <= UINT32_MAX);

  // Parses text; text over kMaxFileSize gives a document without sections
  // that refuses edits.
  explicit ProfileDocument(std::string text);
  ProfileDocument(const ProfileDocument&) = delete;
  ProfileDocument& operator=(const ProfileDocument&) = delete;

  const std::string& text() const { return text_; }
  bool tooLarge() const { return tooLarge_; }
  const std::vector<ProfileSection>& sections() const { return sections_; }

  // The first section of that name (case ignored), or null.
  const ProfileSection* findSection(std::string_view name) const;
  // The first entry of that key (case ignored) in one of this document's sections, or null.
  const ProfileEntry* findEntry(const ProfileSection& section, std::string_view key) const;
  std::string_view keyOf(const ProfileEntry& entry) const { return {text_.data() + entry.keyBegin, entry.keyLength}; }
  std::string_view valueOf(const ProfileEntry& entry) const {
    return {text_.data() + entry.valueBegin, entry.valueLength};
  }

  // The file's new text after setting, deleting a key or deleting a section.
  // Unchanged text when there is nothing to delete.
  std::string withValue(std::string_view section, std::string_view key, std::string_view value) const;
  std::string withoutKey(std::string_view section, std::string_view key) const;
  std::string withoutSection(std::string_view section) const;

 private:
  struct Line {
    size_t begin = 0;
    size_t end = 0;  // after the line's terminator
  };

  void parse();
  Line line(size_t index) const;
  std::string replaced(size_t begin, size_t end, std::string_view with) const;

  std::string text_;
  bool tooLarge_ = false;
  std::vector<uint32_t> lineBegins_;  // where each line begins (the file is at most kMaxFileSize)
  std::vector<ProfileSection> sections_;
  std::unordered_map<std::string, size_t> firstSection_;  // lower-cased name -> index
};

}  // namespace plat
