/*
 * Forwards each question about the member straight to the login manager, which it holds by
 * reference without owning, so that manager must outlive this source.
 */
#include "app/GameMember.h"

#include "login/ZEVloginMgr.h"

namespace shell {

int LoginMemberSource::GetCertificate(uint8_t* out, int* size) { return login_.GetCertificate(out, size); }
std::string LoginMemberSource::GetMemberName() { return login_.GetMemberName(); }
uint32_t LoginMemberSource::GetUserId() { return login_.GetUserId(); }
int LoginMemberSource::PrivateDecrypt(const uint8_t* data, int length, uint8_t* out, int* size) {
  return login_.PrivateDecrypt(data, length, out, size);
}

}  // namespace shell
