#pragma once

#include "AuthFamilyBuffer.h"

namespace ZEVAuth {

// Base of the certificate classes; adds nothing to the signed buffer.
class AuthCertificateBase : public AuthFamilyBuffer {
protected:
  AuthCertificateBase() = default;
  AuthCertificateBase(const AuthCertificateBase&) = default;
  AuthCertificateBase& operator=(const AuthCertificateBase&) = default;
};

}  // namespace ZEVAuth
