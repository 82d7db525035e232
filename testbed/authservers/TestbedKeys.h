#pragma once
// Keys of the testbed: the committed key files, and a key too large for a
// client to accept from a server.
#include <cstdint>
#include <string>

#include "WireBytes.h"
#include "crypt/ElGamalPrivateKey.h"
#include "crypt/ElGamalPublicKey.h"

namespace testbed {

// Reads a DER private key file; false when missing or not a key.
bool loadKey(const std::string& path, ZEVCryptMini::ElGamalPrivateKey& key);
// DER of a key whose modulus (4104 bits) is just above what a client takes
// from a server: {p, q, g, y}, with x when `withPrivate`. Not a real group.
Bytes oversizedKeyDer(bool withPrivate);
ZEVCryptMini::ElGamalPublicKey oversizedPublicKey();
// Seconds since 1970.
uint32_t now();

}  // namespace testbed
