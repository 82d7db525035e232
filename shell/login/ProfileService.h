#pragma once
// The profile calls of ZEVauth as the profile check and the profile editor
// use them (the login manager's wrappers; results as the library's).

#include <cstdint>

namespace shell {

class ProfileService {
 public:
  virtual ~ProfileService() = default;
  virtual int CreateProfile(uint8_t* record) = 0;
  virtual int UpdateProfile(uint8_t* record, int* value) = 0;
  virtual int ReadProfile(uint8_t* record, int* mask) = 0;
  virtual int QueryProfile(int mask, int* result) = 0;
};

}  // namespace shell
