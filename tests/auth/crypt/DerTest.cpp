/*
 * Checks the DER writer and reader, then the ElGamal key files built on them. The writer appends
 * INTEGERs and finally wraps them in a SEQUENCE; the reader is started on the bytes and hands the
 * numbers back in order. Hand-made encodings mark which length forms are accepted. The openssl
 * tool and key fixtures confirm the results from outside, including the arithmetic between the
 * numbers of a key.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include "AuthTestSupport.h"
#include "crypt/BigInteger.h"
#include "crypt/DerReader.h"
#include "crypt/DerWriter.h"
#include "crypt/ElGamalEngine.h"

using authtest::Bytes;
using ZEVCryptMini::BigInteger;
using ZEVCryptMini::DerReader;
using ZEVCryptMini::DerWriter;
using ZEVCryptMini::ElGamalEngine;

namespace {

Bytes lengthBytes(std::size_t n) {
  Bytes out;
  DerWriter::AppendLength(out, n);
  return out;
}

// An INTEGER whose content is `content` zero... bytes, with a given length form.
Bytes integerWithLength(const Bytes& lengthForm, const Bytes& content) {
  // The length form is written as given and not checked against the content, so the caller must
  // make them agree unless a mismatch is wanted.
  Bytes out{0x02};
  out.insert(out.end(), lengthForm.begin(), lengthForm.end());
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// Returns the command's output, with a marker line added when it exits with an error; the caller
// searches for that marker. If the pipe cannot be opened the text is empty, and the caller's
// INTEGER count then fails.
std::string runCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pclose(pipe) != 0) out += "\nexit status non-zero";
  }
  return out;
}

}  // namespace

TEST(Der, LengthForms) {
  // Up to 127 the length is one byte. Above that, the first byte is 0x80 plus the number of length
  // bytes, which follow with the highest first: 300 is 0x012C, so 82 01 2C.
  EXPECT_EQ(lengthBytes(127), (Bytes{0x7F}));
  EXPECT_EQ(lengthBytes(128), (Bytes{0x81, 0x80}));
  EXPECT_EQ(lengthBytes(200), (Bytes{0x81, 0xC8}));
  EXPECT_EQ(lengthBytes(255), (Bytes{0x81, 0xFF}));
  EXPECT_EQ(lengthBytes(256), (Bytes{0x82, 0x01, 0x00}));
  EXPECT_EQ(lengthBytes(300), (Bytes{0x82, 0x01, 0x2C}));
}

TEST(Der, IntegersRoundTripWithLeadingZero) {
  DerWriter writer;
  // The top bit is set, so the writer must put a zero byte in front, or the INTEGER would read as
  // negative.
  const BigInteger top = BigInteger::fromBytes(Bytes{0x80, 0x01});
  const BigInteger wide = BigInteger::fromBytes(Bytes(300, 0x5A));
  writer.AppendInteger(top);
  writer.AppendInteger(BigInteger());
  writer.AppendInteger(wide);
  // The wrapping comes last, because the header needs the total length of the integers.
  writer.WrapSequence();
  const Bytes& der = writer.Bytes();
  // The contents take 5 + 2 + 304 = 311 bytes, which is 0x0137. The 304 are 300 content bytes
  // behind a four-byte header.
  EXPECT_EQ(Bytes(der.begin(), der.begin() + 4), (Bytes{0x30, 0x82, 0x01, 0x37}));
  EXPECT_EQ(Bytes(der.begin() + 4, der.begin() + 9), (Bytes{0x02, 0x03, 0x00, 0x80, 0x01}));
  // Zero is written with no content bytes, and the reader must take that back as zero.
  EXPECT_EQ(Bytes(der.begin() + 9, der.begin() + 11), (Bytes{0x02, 0x00}));
  EXPECT_EQ(Bytes(der.begin() + 11, der.begin() + 15), (Bytes{0x02, 0x82, 0x01, 0x2C}));
  DerReader reader;
  ASSERT_TRUE(reader.Start(der, true));
  BigInteger a, b, c, none;
  EXPECT_TRUE(reader.ReadInteger(a));
  EXPECT_TRUE(reader.ReadInteger(b));
  EXPECT_TRUE(reader.ReadInteger(c));
  EXPECT_EQ(a, top);
  EXPECT_TRUE(b.isZero());
  EXPECT_EQ(c, wide);
  EXPECT_FALSE(reader.ReadInteger(none));
}

TEST(Der, ReaderAcceptsAndRefuses) {
  struct Case {
    const char* what;
    Bytes der;
    bool ok;
  };
  // A SEQUENCE length may have leading zero bytes but at most two significant ones, and it is not
  // held against the data: the second case states 300 bytes where 3 follow. An INTEGER's length is
  // stricter: 0x83 is refused even with leading zeros, and the content must fit the remaining
  // bytes.
  const Case cases[] = {
      {"short length", {0x30, 0x03, 0x02, 0x01, 0x05}, true},
      {"sequence length with zero length bytes", {0x30, 0x84, 0x00, 0x00, 0x01, 0x2C, 0x02, 0x01, 0x05}, true},
      {"sequence length 0x80", {0x30, 0x80, 0x02, 0x01, 0x05}, false},
      {"sequence length of three significant bytes", {0x30, 0x83, 0x01, 0x00, 0x00, 0x02, 0x01, 0x05}, false},
      {"sequence length bytes missing", {0x30, 0x82, 0x01}, false},
      {"integer length 0x83", {0x30, 0x06, 0x02, 0x83, 0x00, 0x00, 0x01, 0x05}, false},
      {"integer length 0x80", {0x30, 0x03, 0x02, 0x80, 0x05}, false},
      {"integer length 0x81", {0x30, 0x04, 0x02, 0x81, 0x01, 0x05}, true},
      {"integer runs past the end", {0x30, 0x04, 0x02, 0x05, 0x01, 0x02}, false},
      {"not an integer", {0x30, 0x03, 0x04, 0x01, 0x05}, false},
      {"nothing after the sequence", {0x30, 0x00}, false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    DerReader reader;
    BigInteger value;
    // Either step may refuse: the SEQUENCE header in Start or the INTEGER in ReadInteger. The
    // cases do not tell which one did.
    const bool ok = reader.Start(c.der, true) && reader.ReadInteger(value);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(value, BigInteger(int64_t(5))) << c.what;
    }
  }
}

TEST(Der, LeadingZeroContentBytesAreSkipped) {
  DerReader reader;
  const Bytes der = integerWithLength({0x04}, {0x00, 0x00, 0x80, 0x01});
  // With false, the reader expects the INTEGER at once, without a SEQUENCE header.
  ASSERT_TRUE(reader.Start(der, false));
  BigInteger value;
  ASSERT_TRUE(reader.ReadInteger(value));
  EXPECT_EQ(value, BigInteger(int64_t(0x8001)));
}

TEST(Der, OpensslParsesWriterOutput) {
  ElGamalEngine engine;
  ASSERT_TRUE(engine.ReadPrivateKey(authtest::readFixture("elgamal-2048-224.der")));
  Bytes der;
  ASSERT_TRUE(engine.WritePublicKey(der));
  EXPECT_EQ(der, authtest::readFixture("elgamal-2048-224.pub.der"));
  // The process id keeps test processes that run at the same time from sharing the file.
  const auto path = std::filesystem::temp_directory_path() / ("zev-der-" + std::to_string(getpid()) + ".der");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before openssl reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(der.data()), std::streamsize(der.size()));
  // Error output is merged into the pipe, so the search for "error" below can see it.
  const std::string parsed = runCommand("openssl asn1parse -inform DER -in " + path.string() + " 2>&1");
  std::filesystem::remove(path);
  EXPECT_EQ(parsed.find("error"), std::string::npos) << parsed;
  EXPECT_EQ(parsed.find("exit status"), std::string::npos) << parsed;
  // One SEQUENCE holding four INTEGERs.
  std::size_t integers = 0;
  for (std::size_t at = parsed.find("INTEGER"); at != std::string::npos; at = parsed.find("INTEGER", at + 1)) ++integers;
  EXPECT_EQ(integers, 4u);
  EXPECT_NE(parsed.find("SEQUENCE"), std::string::npos);
}

// A public file ends after y. Reading it as a private key must fail as a whole and leave no public
// half behind in the engine.
TEST(Der, PrivateKeyWithoutXLoadsOnlyAsPublic) {
  const Bytes publicDer = authtest::readFixture("elgamal-1024-160.pub.der");
  ElGamalEngine engine;
  EXPECT_FALSE(engine.ReadPrivateKey(publicDer));
  EXPECT_FALSE(engine.HasPublicKey());
  EXPECT_TRUE(engine.ReadPublicKey(publicDer));
  EXPECT_TRUE(engine.HasPublicKey());
  EXPECT_FALSE(engine.HasPrivateKey());
}

TEST(Der, OpensslKeyFixturesHoldConsistentGroups) {
  // The numbers as openssl made them: y = g^x and g of order q modulo p.
  for (const char* name : {"elgamal-2048-224.der", "elgamal-1024-160.der", "elgamal-512-120.der"}) {
    const Bytes der = authtest::readFixture(name);
    DerReader reader;
    ASSERT_TRUE(reader.Start(der, true)) << name;
    BigInteger p, q, g, y, x, power;
    // The numbers have no labels, only their order: p, q, g, y, x. The && keeps the reads in that
    // order and stops at the first failure.
    ASSERT_TRUE(reader.ReadInteger(p) && reader.ReadInteger(q) && reader.ReadInteger(g) && reader.ReadInteger(y) &&
                reader.ReadInteger(x))
        << name;
    // Nothing may follow x in the file.
    EXPECT_EQ(reader.Position(), der.size()) << name;
    // The bit length of q serves as the bound for walking the secret exponent x.
    BigInteger::modPowSecret(power, g, x, p, q.bitLength());
    EXPECT_EQ(power, y) << name;
    BigInteger::modPow(power, g, q, p);
    EXPECT_EQ(power, BigInteger::one()) << name;
  }
}
