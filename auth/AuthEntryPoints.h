#pragma once
// The twelve entry points of ZEVauth, exported by ordinal only (1..12).
// Records are read and written by byte offset; texts in them are UTF-16
// (char16_t) with a terminator inside their slot. Calls must not overlap.

#include <cstdint>

namespace zevauth {

constexpr int kInitRecordSize = 272;
constexpr int kLoginRequestSize = 648;
constexpr int kLoginResultSize = 16;
constexpr int kProfileRecordSize = 9736;
constexpr int kProfileFieldCount = 19;
constexpr int kProfileFieldUnits = 256;
// AuthGetLastError copies at most this many bytes, terminator included.
constexpr int kErrorTextCapacity = 1024;

// 1: starts the client; 0, -1 (bad record), -2 (no sockets).
int AuthInit(const uint8_t* record);
// 2: appends "host[:port]" to the directory servers; always 0.
int AuthAddDirServer(const char* text);
// 3: logs in (or creates an account, or changes the password); mapped code.
int AuthLogin(const uint8_t* request, uint8_t* result);
// 4, 5: Blowfish block format with the given key; *size: capacity in, size out.
int AuthEncrypt(const uint8_t* key, int keyLength, const uint8_t* data, int dataLength, uint8_t* out, int* size);
int AuthDecrypt(const uint8_t* key, int keyLength, const uint8_t* data, int dataLength, uint8_t* out, int* size);
// 6: decrypts with the member's private key; out must hold what a size query reports.
int AuthPrivateDecrypt(const uint8_t* data, int length, uint8_t* out, int* size);
// 7: the member's raw certificate; out must hold what a size query reports.
int AuthGetCertificate(uint8_t* out, int* size);
// 8..11: profile requests on an AuthProfileRecord; mapped codes.
int AuthCreateProfile(uint8_t* record);
int AuthUpdateProfile(uint8_t* record, int* value);
int AuthReadProfile(uint8_t* record, int* mask);
int AuthQueryProfile(int mask, int* result);
// 12: the detail code and (text: kErrorTextCapacity bytes) the server's error text.
int AuthGetLastError(int* detail, char* text);

// The result an entry point returns for an internal code.
int ResultForCode(int code);

using AuthInitFn = int (*)(const uint8_t*);
using AuthAddDirServerFn = int (*)(const char*);
using AuthLoginFn = int (*)(const uint8_t*, uint8_t*);
using AuthCryptFn = int (*)(const uint8_t*, int, const uint8_t*, int, uint8_t*, int*);
using AuthPrivateDecryptFn = int (*)(const uint8_t*, int, uint8_t*, int*);
using AuthGetCertificateFn = int (*)(uint8_t*, int*);
using AuthCreateProfileFn = int (*)(uint8_t*);
using AuthProfileOutFn = int (*)(uint8_t*, int*);
using AuthQueryProfileFn = int (*)(int, int*);
using AuthGetLastErrorFn = int (*)(int*, char*);

class AuthClient;
// The library's one client.
AuthClient& TheClient();
// Replaces the client by a fresh one (tests that link the library directly).
void ResetClientForTests();

}  // namespace zevauth
