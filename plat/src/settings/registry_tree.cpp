/*
 * Holds the operations on registry nodes and turns a tree into text and back. The text is a header
 * line followed by K records, each naming a key by its full path, and V records, which belong to
 * the last K before them or to the root if there is none. Names are escaped and data is written as
 * hex, so blanks and newlines are free to separate fields and records. Lookups ignore case, while
 * the spelling first stored is kept.
 */
#include "settings/registry_tree.h"

#include "files/case_lookup.h"

namespace plat {
namespace {

constexpr std::string_view kHeader = "ZEVREG 1";

// The leading colon keeps an empty name visible as a field. Bytes outside 0x21 to 0x7E and the
// percent sign become % and two hex digits: "My Key" gives ":My%20Key", and byte 0xE9 gives "%E9".
void appendEscaped(std::string& out, std::string_view name) {
  static const char* const hex = "0123456789ABCDEF";
  out += ':';
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E || byte == '%') {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> unescaped(std::string_view token) {
  if (token.empty() || token.front() != ':') return std::nullopt;
  std::string out;
  for (size_t i = 1; i < token.size(); ++i) {
    if (token[i] != '%') {
      out += token[i];
      continue;
    }
    // Both digits must lie inside the token: ":%4" has size 3, so at i = 1 the test 3 >= 3 rejects
    // it, while ":%41" passes and gives "A".
    if (i + 2 >= token.size()) return std::nullopt;
    const int high = hexDigit(token[i + 1]);
    const int low = hexDigit(token[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<std::string> fromHex(std::string_view text) {
  // Two digits make one byte, so an odd count is refused; this also keeps text[i + 1] in range.
  // Empty text is valid and gives empty data.
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

void serializeNode(std::string& out, const RegistryNode& node, const std::string& path) {
  static const char* const hex = "0123456789ABCDEF";
  // The root has an empty path and gets no K record. Any other key gets one even without values,
  // so empty keys survive a round trip.
  if (!path.empty()) {
    out += "K ";
    appendEscaped(out, path);
    out += '\n';
  }
  // Values must come before the children, because a child's K record would take over the V records
  // that follow it.
  for (const RegistryValue& value : node.values) {
    out += "V ";
    out += std::to_string(value.type);
    out += ' ';
    appendEscaped(out, value.name);
    out += ' ';
    for (const char c : value.data) {
      const auto byte = static_cast<unsigned char>(c);
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
    out += '\n';
  }
  for (const auto& [lower, child] : node.children) {
    serializeNode(out, *child, path.empty() ? child->name : path + "\\" + child->name);
  }
}

}  // namespace

// The result is null when there is no such child. The node it points to can be changed even
// through a const parent.
RegistryNode* RegistryNode::child(std::string_view name) const {
  const auto found = children.find(asciiLower(name));
  return found == children.end() ? nullptr : found->second.get();
}

RegistryNode& RegistryNode::childOrCreate(std::string_view name) {
  // The map key is lower-cased, so "Software" and "SOFTWARE" reach the same node; name is set only
  // on creation and keeps the first spelling.
  auto& slot = children[asciiLower(name)];
  if (!slot) {
    slot = std::make_unique<RegistryNode>();
    slot->name = std::string(name);
  }
  return *slot;
}

// The pointer leads into the values vector, so adding or removing a value can invalidate it.
RegistryValue* RegistryNode::value(std::string_view name) {
  for (RegistryValue& each : values) {
    if (equalsIgnoringCase(each.name, name)) return &each;
  }
  return nullptr;
}

const RegistryValue* RegistryNode::value(std::string_view name) const {
  // The other overload only searches and changes nothing, so the cast merely shares its loop.
  return const_cast<RegistryNode*>(this)->value(name);
}

bool RegistryNode::removeValue(std::string_view name) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (equalsIgnoringCase(it->name, name)) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

std::string serializeRegistry(const RegistryNode& root) {
  std::string out(kHeader);
  out += '\n';
  serializeNode(out, root, {});
  return out;
}

std::optional<RegistryNode> parseRegistry(std::string_view text, std::string* problem) {
  using namespace registry_limits;
  auto fail = [problem](size_t line, const char* why) -> std::optional<RegistryNode> {
    if (problem) *problem = "line " + std::to_string(line) + ": " + why;
    return std::nullopt;
  };
  if (text.size() > kMaxFileSize) return fail(0, "file too large");
  RegistryNode root;
  RegistryNode* current = &root;
  size_t at = 0;
  size_t lineNumber = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // The last line may lack its newline.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != kHeader) return fail(lineNumber, "not a registry file");
      continue;
    }
    if (line.empty()) continue;
    if (line.size() < 2 || line[1] != ' ') return fail(lineNumber, "unknown record");
    if (line[0] == 'K') {
      const auto path = unescaped(line.substr(2));
      if (!path || path->empty()) return fail(lineNumber, "bad key name");
      // Paths are absolute, so each K record starts again at the root, and parents without a
      // record of their own are created on the way.
      current = &root;
      size_t depth = 0;
      size_t from = 0;
      // For "A\B" the parts start at 0 and 2, and from = 4 ends the loop. With "A\" from reaches
      // 2, equal to the size, so one more pass finds an empty part and refuses the path.
      while (from <= path->size()) {
        size_t cut = path->find('\\', from);
        if (cut == std::string::npos) cut = path->size();
        const std::string_view part = std::string_view(*path).substr(from, cut - from);
        if (part.empty() || part.size() > kMaxKeyNameLength) return fail(lineNumber, "bad key name");
        // The limit also bounds how deep serializeNode recurses on a parsed tree.
        if (++depth > kMaxDepth) return fail(lineNumber, "keys nested too deep");
        current = &current->childOrCreate(part);
        from = cut + 1;
      }
      continue;
    }
    if (line[0] == 'V') {
      const std::string_view rest = line.substr(2);
      const size_t firstBlank = rest.find(' ');
      if (firstBlank == std::string_view::npos) return fail(lineNumber, "bad value");
      const size_t secondBlank = rest.find(' ', firstBlank + 1);
      if (secondBlank == std::string_view::npos) return fail(lineNumber, "bad value");
      const std::string_view typeText = rest.substr(0, firstBlank);
      // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; larger ten-digit
      // numbers fail the range test after the loop.
      if (typeText.empty() || typeText.size() > 10) return fail(lineNumber, "bad value type");
      uint64_t type = 0;
      for (const char c : typeText) {
        if (c < '0' || c > '9') return fail(lineNumber, "bad value type");
        type = type * 10 + static_cast<uint64_t>(c - '0');
      }
      if (type > 0xFFFFFFFFull) return fail(lineNumber, "bad value type");
      const auto name = unescaped(rest.substr(firstBlank + 1, secondBlank - firstBlank - 1));
      if (!name || name->size() > kMaxValueNameLength) return fail(lineNumber, "bad value name");
      const std::string_view hexData = rest.substr(secondBlank + 1);
      // Checked before decoding, so an oversized value is never allocated.
      if (hexData.size() / 2 > kMaxValueSize) return fail(lineNumber, "value too large");
      auto data = fromHex(hexData);
      if (!data) return fail(lineNumber, "bad value data");
      // For a repeated name, compared without case, the last record wins but the value keeps its
      // first place and spelling.
      if (RegistryValue* existing = current->value(*name)) {
        existing->type = static_cast<DWORD>(type);
        existing->data = std::move(*data);
      } else {
        current->values.push_back(RegistryValue{*name, static_cast<DWORD>(type), std::move(*data)});
      }
      continue;
    }
    return fail(lineNumber, "unknown record");
  }
  // Even an empty tree is saved with a header, so text with no lines at all counts as damaged.
  if (lineNumber == 0) return fail(0, "empty file");
  return root;
}

}  // namespace plat
