#pragma once
// The testbed's member store: members (name, community, password digest,
// user id) and their profiles, kept in one text file that is rewritten
// whole after each change.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace testbed {

struct Member {
  uint32_t userId = 0;
  std::string passwordDigest;  // hex MD5 of the UTF-16LE password
  std::map<int, std::u16string> profile;
  bool hasProfile = false;
};

class MemberStore {
 public:
  explicit MemberStore(std::string path) : path_(std::move(path)) {}
  // Reads the file; a missing file is an empty store.
  bool Load();
  bool Save() const;
  Member* Find(const std::u16string& name, const std::u16string& community);
  Member* FindById(uint32_t userId);
  Member& Add(const std::u16string& name, const std::u16string& community, const std::u16string& password);
  static std::string Digest(const std::u16string& password);

 private:
  std::string path_;
  std::map<std::pair<std::u16string, std::u16string>, Member> members_;
  uint32_t nextId_ = 1001;
};

}  // namespace testbed
