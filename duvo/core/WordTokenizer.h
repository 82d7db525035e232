#pragma once
// Splits one line (at most 512 characters) into words: blanks separate words;
// a word that begins with a double quote runs to the next double quote, and
// what follows that quote up to the next blank belongs to no word.

#include <cstddef>
#include <cstdint>

class WordTokenizer {
 public:
  static constexpr size_t kMaxLine = 512;
  static constexpr int kMaxWords = 256;

  WordTokenizer();
  // Copies at most `length` characters (at most 512, stopping at a terminator)
  // and splits them; returns the word count. With maxWords, splitting stops
  // after that many words (GetRest still gives the whole rest of the line),
  // for callers that read only the first few.
  int16_t Tokenize(const char* text, size_t length, int maxWords = kMaxWords);
  int16_t GetWordCount() const { return wordCount_; }
  // Word i (from 0), or "" when there are not more than i words.
  const char* GetWord(int i) const { return i < 0 || i >= wordCount_ ? "" : working_ + wordStart_[i]; }
  // Its length (0 for a word that is not there): what strlen would give.
  size_t GetWordLength(int i) const { return i < 0 || i >= wordCount_ ? 0 : wordLength_[i]; }
  // The untouched line from where word i starts to its end, or "".
  const char* GetRest(int i) const;
  // Copy at most size characters; the buffer's last character is always 0.
  void CopyWord(int i, char* buffer, size_t size) const;
  void CopyRest(int i, char* buffer, size_t size) const;

  // The next word of the text [p, end), read in place by the rules above
  // (nothing is written): where it starts and stops (a quoted word stops at
  // its closing quote, or at end when it has none), with p moved past what
  // the word takes. False when only blanks are left. For readers that need
  // a few words of a text they keep.
  static bool NextWord(const char*& p, const char* end, const char** start, const char** stop);

 private:
  // The untouched line, made from the copy when first asked for.
  void makeUntouched() const;

  char working_[kMaxLine + 1];
  mutable char untouched_[kMaxLine + 1];
  mutable bool untouchedReady_ = false;
  uint16_t wordStart_[kMaxWords];
  uint16_t wordLength_[kMaxWords];
  int16_t wordCount_ = 0;
  int16_t copiedLength_ = 0;  // copied length plus one
};
