#pragma once
// Small pieces both readings of an IRC line into its message use (straight
// from the line, and through the event text).

#include <string_view>

#include "duvo/core/Msg.h"

namespace irc_message {

// A text parameter from a view that need not end in a terminator (views
// into a line or an event text, which hold no 0 byte).
inline void SetText(Msg& msg, int i, std::string_view text) { msg.SetParamText(i, text.data(), text.size()); }

// A channel word's name after its '#', empty when it has none.
inline std::string_view AfterHash(std::string_view word) {
  const size_t hash = word.find('#');
  return hash == std::string_view::npos ? std::string_view("") : word.substr(hash + 1);
}

}  // namespace irc_message
