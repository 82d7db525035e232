// The export table of ZEVauth.so: the twelve entry points by ordinal only.
#include "AuthEntryPoints.h"
#include "plat/module.h"

using namespace zevauth;

// Each row gives two null pointers, an ordinal and a function, so lookup goes by number alone.
// Renumbering a row would hand existing callers a function of another signature, since the ordinal
// says nothing about the type.
ZEV_MODULE_EXPORTS({nullptr, nullptr, 1, AuthInit}, {nullptr, nullptr, 2, AuthAddDirServer},
                   {nullptr, nullptr, 3, AuthLogin}, {nullptr, nullptr, 4, AuthEncrypt},
                   {nullptr, nullptr, 5, AuthDecrypt}, {nullptr, nullptr, 6, AuthPrivateDecrypt},
                   {nullptr, nullptr, 7, AuthGetCertificate}, {nullptr, nullptr, 8, AuthCreateProfile},
                   {nullptr, nullptr, 9, AuthUpdateProfile}, {nullptr, nullptr, 10, AuthReadProfile},
                   {nullptr, nullptr, 11, AuthQueryProfile}, {nullptr, nullptr, 12, AuthGetLastError});
