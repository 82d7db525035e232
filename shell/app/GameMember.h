#pragma once
// What game hosting needs of the signed-in member: the certificate and name
// the login manager holds, its private-key decryption and its user id. The
// program answers from the login manager (LoginMemberSource); tests give
// their own.
//
// Threads: called from the main thread (the game's start) and the game
// sign-in thread; an implementation must be callable from either.

#include <cstdint>
#include <string>

namespace shell {

class GameMember {
 public:
  virtual ~GameMember() = default;
  // ZEVloginMgr::GetCertificate: out null asks for the length only.
  virtual int GetCertificate(uint8_t* out, int* size) = 0;
  virtual std::string GetMemberName() = 0;
  virtual uint32_t GetUserId() = 0;
  // ZEVloginMgr::PrivateDecrypt.
  virtual int PrivateDecrypt(const uint8_t* data, int length, uint8_t* out, int* size) = 0;
};

class ZEVloginMgr;

// The login manager as the game's member source.
class LoginMemberSource : public GameMember {
 public:
  explicit LoginMemberSource(ZEVloginMgr& login) : login_(login) {}
  int GetCertificate(uint8_t* out, int* size) override;
  std::string GetMemberName() override;
  uint32_t GetUserId() override;
  int PrivateDecrypt(const uint8_t* data, int length, uint8_t* out, int* size) override;

 private:
  ZEVloginMgr& login_;
};

}  // namespace shell
