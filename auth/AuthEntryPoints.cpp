/*
 * Turns flat calls on raw byte records into operations of one shared AuthClient, and its internal
 * codes into negative results. AuthInit sets the time-outs and module name that AuthLogin and the
 * profile calls then work with. The profile, certificate and private-decrypt calls return -12
 * while the client's user id is 0, so a login has to come first. AuthEncrypt and AuthDecrypt use
 * only the key passed in and leave the client alone. Error detail and server text stay in the
 * client for AuthGetLastError.
 */
#include "AuthEntryPoints.h"

#include <cstring>
#include <memory>

#include "AuthClient.h"

namespace zevauth {

namespace {
// Built on first use; holding it by pointer is what lets ResetClientForTests replace the client.
std::unique_ptr<AuthClient>& clientSlot() {
  static std::unique_ptr<AuthClient> client = std::make_unique<AuthClient>();
  return client;
}

// Copied with memcpy because a caller's record need not be aligned for a 32-bit read; the value is
// taken in the host's byte order.
int32_t read32(const uint8_t* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  return int32_t(v);
}

void write32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

// UTF-16LE units up to the terminator, never past the slot; Text is
// std::u16string, or SecureText16 for a password.
template <class Text = std::u16string>
Text readText(const uint8_t* at, int units) {
  Text text;
  for (int i = 0; i < units; ++i) {
    const char16_t unit = char16_t(at[2 * i] | (at[2 * i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// Writes at most units - 1 units and the terminator.
void writeText(uint8_t* at, int units, const std::u16string& text) {
  // With units 4, a six-unit text is cut to three and the terminator takes bytes 6 and 7.
  const size_t n = std::min(text.size(), size_t(units - 1));
  for (size_t i = 0; i < n; ++i) {
    at[2 * i] = uint8_t(text[i]);
    at[2 * i + 1] = uint8_t(text[i] >> 8);
  }
  at[2 * n] = at[2 * n + 1] = 0;
}

// Slots follow an 8-byte header (size, then field mask) at 512 bytes each: field 2 starts at 8 +
// 1024 = 1032.
uint8_t* fieldSlot(uint8_t* record, int field) { return record + 8 + 512 * field; }

int crypt(bool encrypt, const uint8_t* key, int keyLength, const uint8_t* data, int dataLength, uint8_t* out,
          int* size) {
  if (!key || !data || !size || keyLength < 1 || dataLength < 1) return -1;
  // A key too long to hold is a key Blowfish cannot use: no result, like any
  // other length outside 5 to 56.
  if (keyLength > 0xFFFF) return -13;
  ZEVCryptMini::BlowfishKey blowfish;
  blowfish.Set(uint16_t(keyLength), key);
  // Decrypted text is often a remembered password: the result lives in wiped
  // storage whatever way the call ends (a size query, too small a buffer).
  ZEVCryptMini::SecureBytes result;
  if (encrypt) {
    std::vector<uint8_t> sealed = blowfish.Encrypt(data, size_t(dataLength));
    result.assign(sealed.begin(), sealed.end());
    ZEVCryptMini::secureWipe(sealed.data(), sealed.size());
  } else {
    result = blowfish.Decrypt(data, size_t(dataLength));
  }
  if (result.empty()) return -13;
  // *size carries the capacity in and the needed length out, so it is saved before it is
  // overwritten. With an out buffer, 16 in and a 24-byte result, the caller gets 24 back, return
  // value 1 and no bytes.
  const int capacity = *size;
  *size = int(result.size());
  if (!out) return 0;
  if (capacity < int(result.size())) return 1;
  std::memcpy(out, result.data(), result.size());
  return 0;
}

int profileCall(int type, uint8_t* record, int* out) {
  AuthClient& client = TheClient();
  if (client.UserId() == 0) return -12;
  std::map<int, std::u16string> fields;
  const uint32_t mask = record ? uint32_t(read32(record + 4)) : 0;
  for (int i = 0; i < kProfileFieldCount; ++i) {
    if (!(mask & (1u << i))) continue;
    // Types 0 and 2 send the caller's text; 4 and 6 only name the fields by an empty entry.
    fields[i] = (type == 0 || type == 2) ? readText(fieldSlot(record, i), kProfileFieldUnits) : std::u16string();
  }
  client.ClearServerErrorText();
  int32_t result = 0;
  const int code = client.ProfileOperation(type, fields, out ? &result : nullptr);
  if (out) *out = result;
  if (type == 4) {
    // Every slot is written, also when the request failed.
    for (int i = 0; i < kProfileFieldCount; ++i) {
      // On failure the lookup is skipped, so each slot becomes an empty text and old contents
      // cannot pass for a reply.
      auto it = code == kOk ? fields.find(i) : fields.end();
      writeText(fieldSlot(record, i), kProfileFieldUnits, it != fields.end() ? it->second : std::u16string());
    }
  }
  return ResultForCode(code);
}
}  // namespace

AuthClient& TheClient() { return *clientSlot(); }

// This destroys the old client, so a reference kept from TheClient dangles afterwards.
void ResetClientForTests() { clientSlot() = std::make_unique<AuthClient>(); }

int ResultForCode(int code) {
  switch (code) {
    case 0:
      return 0;
    case 1:
      return -2;
    case 2:
      return -16;
    case 3:
      return -3;
    case 13:
      return -15;
    case 14:
      return -14;
    case 15:
      return -17;
    case 16:
      return -18;
    case 17:
      return -19;
    case 18:
      return -20;
    case 19:
      return -21;
    case 20:
      return -22;
    default:
      // Codes 4 to 11 are just negated, so 7 gives -7; what is left, such as code 12, becomes -12,
      // the value also returned when no user is logged in.
      return code >= 4 && code <= 11 ? -code : -12;
  }
}

int AuthInit(const uint8_t* record) {
  if (!record || read32(record) != kInitRecordSize) return -1;
  AuthClient& client = TheClient();
  if (client.Init() != connmgr::E_SUCCESS) return -2;
  // These follow the 256-byte name slot at offset 4 (4 + 256 = 260); a zero selects the default.
  const int32_t first = read32(record + 260), retry = read32(record + 264), wait = read32(record + 268);
  client.firstTryTimeout = first ? uint32_t(first) : 5000;
  client.retryTimeout = retry ? uint32_t(retry) : 10000;
  client.workerWaitTimeout = wait ? uint32_t(wait) : 25000;
  const char* name = reinterpret_cast<const char*>(record + 4);
  // The bound covers a name that fills its slot without a terminator.
  client.moduleName.assign(name, strnlen(name, 255));
  return 0;
}

int AuthAddDirServer(const char* text) {
  if (text) TheClient().AddDirServer(ServerAddress::Parse(text));
  return 0;
}

int AuthLogin(const uint8_t* request, uint8_t* result) {
  if (!request || read32(request) != kLoginRequestSize || !result) return -1;
  AuthClient& client = TheClient();
  client.ClearServerErrorText();
  int code = client.EnsureVerifierKey(client.moduleName);
  if (code == kOk) {
    using ZEVCryptMini::SecureText16;
    // The offsets follow from two-byte units: 4 + 64 * 2 = 132, + 64 * 2 = 260, + 128 * 2 = 516, +
    // 64 * 2 = 644.
    code = client.Login(readText(request + 4, 64), readText<SecureText16>(request + 132, 64),
                        readText(request + 260, 128), readText<SecureText16>(request + 516, 64),
                        read32(request + 644) == 1);
  }
  if (code == kOk) {
    write32(result + 4, client.UserId());
    write32(result + 8, client.CommunityId());
    const uint16_t trust = client.TrustLevel();
    std::memcpy(result + 12, &trust, 2);
  }
  return ResultForCode(code);
}

int AuthEncrypt(const uint8_t* key, int keyLength, const uint8_t* data, int dataLength, uint8_t* out, int* size) {
  return crypt(true, key, keyLength, data, dataLength, out, size);
}

int AuthDecrypt(const uint8_t* key, int keyLength, const uint8_t* data, int dataLength, uint8_t* out, int* size) {
  return crypt(false, key, keyLength, data, dataLength, out, size);
}

int AuthPrivateDecrypt(const uint8_t* data, int length, uint8_t* out, int* size) {
  if (!data || length < 1) return -1;
  AuthClient& client = TheClient();
  if (client.UserId() == 0 || !client.MemberPrivateKey().IsValid()) return -12;
  const ZEVCryptMini::SecureBytes plain =
      length <= 4 ? ZEVCryptMini::SecureBytes() : client.MemberPrivateKey().Decrypt(data, size_t(length));
  // A null out with size set asks for the length alone; input of four bytes or fewer gives length
  // 0 and still returns 0.
  if (size) *size = int(plain.size());
  if (out && !plain.empty()) std::memcpy(out, plain.data(), plain.size());
  return 0;
}

int AuthGetCertificate(uint8_t* out, int* size) {
  AuthClient& client = TheClient();
  if (client.UserId() == 0) return -12;
  const std::vector<uint8_t>& raw = client.MemberCertificate().Raw();
  if (size) *size = int(raw.size());
  if (out && !raw.empty()) std::memcpy(out, raw.data(), raw.size());
  return 0;
}

int AuthCreateProfile(uint8_t* record) {
  if (!record || read32(record) == 0) return -1;
  return profileCall(0, record, nullptr);
}

int AuthUpdateProfile(uint8_t* record, int* value) {
  if (!record || read32(record) == 0) return -1;
  // Cleared here because profileCall can return -12 before it writes *out.
  if (value) *value = 0;
  return profileCall(2, record, value);
}

int AuthReadProfile(uint8_t* record, int* mask) {
  if (!record || read32(record) == 0) return -1;
  if (mask) *mask = 0;
  // Caught here, since profileCall would leave before its loop that fills the slots.
  if (TheClient().UserId() == 0) {
    for (int i = 0; i < kProfileFieldCount; ++i) writeText(fieldSlot(record, i), kProfileFieldUnits, u"");
    return -12;
  }
  return profileCall(4, record, mask);
}

int AuthQueryProfile(int mask, int* result) {
  if (!result) return -1;
  *result = 0;
  // Eight bytes are enough: for type 6 profileCall reads the mask but neither reads nor writes a
  // field slot.
  uint8_t record[8] = {};
  write32(record, kProfileRecordSize);
  write32(record + 4, uint32_t(mask) & ((1u << kProfileFieldCount) - 1));
  return profileCall(6, record, result);
}

int AuthGetLastError(int* detail, char* text) {
  if (!detail) return -1;
  AuthClient& client = TheClient();
  *detail = int(client.Detail());
  if (text) {
    const std::string& message = client.ServerErrorText();
    const size_t n = std::min(message.size(), size_t(kErrorTextCapacity - 1));
    std::memcpy(text, message.data(), n);
    text[n] = 0;
  }
  return 0;
}

}  // namespace zevauth
