/*
 * Keeps members in a map keyed by name and community and carries that map to and from a text file
 * of blank-separated words. Texts travel as hex, so a blank inside a name cannot split a line.
 * Load also advances the id counter and so belongs before the first Add. Add changes memory only;
 * the caller runs Save to bring the change to the file.
 */
#include "MemberStore.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "crypt/MD5Digest.h"

namespace testbed {

namespace {
std::string toHex(const std::u16string& text) {
  std::string out;
  char b[5];
  for (char16_t u : text) {
    std::snprintf(b, sizeof b, "%04x", unsigned(u));
    out += b;
  }
  // An empty text becomes "-", since an empty word would vanish between blanks and shift the words
  // after it.
  return out.empty() ? "-" : out;
}

std::u16string fromHex(const std::string& hex) {
  std::u16string out;
  if (hex == "-") return out;
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) out.push_back(char16_t(std::stoul(hex.substr(i, 4), nullptr, 16)));
  return out;
}
}  // namespace

std::string MemberStore::Digest(const std::u16string& password) {
  ZEVCryptMini::MD5Digest md5;
  for (char16_t u : password) {
    const uint8_t b[2] = {uint8_t(u), uint8_t(u >> 8)};
    md5.Update(b, 2);
  }
  const auto digest = md5.Final();
  std::string out;
  char b[3];
  for (uint8_t v : digest) {
    std::snprintf(b, sizeof b, "%02x", v);
    out += b;
  }
  return out;
}

bool MemberStore::Load() {
  std::ifstream in(path_);
  if (!in) return true;
  std::string line;
  // Map nodes do not move, so these pointers stay good while more members are inserted. A profile
  // line counts only after its member line, the order Save writes.
  std::map<uint32_t, Member*> byId;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "member") {
      std::string name, community, digest;
      uint32_t id = 0;
      words >> name >> community >> digest >> id;
      Member& m = members_[{fromHex(name), fromHex(community)}];
      m.userId = id;
      m.passwordDigest = digest;
      byId[id] = &m;
      // Keeps new ids above those loaded: after id 1005 the next is 1006.
      if (id >= nextId_) nextId_ = id + 1;
    } else if (kind == "profile") {
      uint32_t id = 0;
      int field = 0;
      std::string text;
      words >> id >> field >> text;
      if (byId.count(id)) {
        byId[id]->hasProfile = true;
        if (field >= 0) byId[id]->profile[field] = fromHex(text);
      }
    }
  }
  return true;
}

bool MemberStore::Save() const {
  const std::string temporary = path_ + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    if (!out) return false;
    for (const auto& [key, m] : members_) {
      out << "member " << toHex(key.first) << ' ' << toHex(key.second) << ' ' << m.passwordDigest << ' ' << m.userId
          << '\n';
      // Field -1 marks that a profile exists, so one without fields still has hasProfile set after
      // Load.
      if (m.hasProfile) out << "profile " << m.userId << " -1 -\n";
      for (const auto& [field, text] : m.profile) out << "profile " << m.userId << ' ' << field << ' ' << toHex(text) << '\n';
    }
  }
  // The stream's scope has ended, so the file is closed before it takes the old one's name.
  return std::rename(temporary.c_str(), path_.c_str()) == 0;
}

Member* MemberStore::Find(const std::u16string& name, const std::u16string& community) {
  auto it = members_.find({name, community});
  return it == members_.end() ? nullptr : &it->second;
}

Member* MemberStore::FindById(uint32_t userId) {
  for (auto& [key, m] : members_)
    if (m.userId == userId) return &m;
  return nullptr;
}

Member& MemberStore::Add(const std::u16string& name, const std::u16string& community, const std::u16string& password) {
  Member& m = members_[{name, community}];
  m.userId = nextId_++;
  m.passwordDigest = Digest(password);
  return m;
}

}  // namespace testbed
