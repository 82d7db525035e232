/*
 * Reads, checks and writes the signed text that lists files by digest, size and name, and compares
 * files on disk with it. Verify checks the signature over the raw bytes before it parses an entry,
 * and one bad line then rejects the whole text. CheckFileAgainst joins Find, which matches names
 * through NameKey, with DigestOfFile, which reads the file in blocks. Sign builds the layout that
 * Verify takes apart, so a change to it must be made in both.
 */
#include "core/FileManifest.h"

#include <cctype>
#include <cstdlib>

#include "core/SafeRelativePath.h"
#include "crypt/ElGamalEngine.h"
#include "plat/fileio.h"

namespace shell {
namespace {

constexpr std::string_view kHeader = "ZEV manifest 1";
constexpr std::string_view kSignaturePrefix = "signature ";
// The leading line feed lets the search match only at the start of a line, so a file name
// containing "signature " is not taken for the signature.
constexpr std::string_view kSignatureLine = "\nsignature ";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits make one byte: "4f" gives 4 << 4 | 15 = 79. Empty text succeeds with no bytes, so a
// caller that needs some must check for that. After a bad digit, out keeps the bytes read before
// it.
bool ParseHex(std::string_view text, std::vector<uint8_t>& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexValue(text[i]), low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return true;
}

std::string ToHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::string_view WithoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// One entry line: digest, blank, decimal size, blank, name.
bool ParseEntry(std::string_view line, ManifestEntry& entry) {
  // The 67 characters are the digest, a blank, one size digit and a blank. An empty name gets past
  // this test and is left to IsSafeRelativePath.
  if (line.size() < 64 + 1 + 1 + 1 || line[64] != ' ') return false;
  std::vector<uint8_t> digest;
  if (!ParseHex(line.substr(0, 64), digest)) return false;
  // The 64 digits checked above give exactly 32 bytes, a whole SHA-256 digest.
  std::copy(digest.begin(), digest.end(), entry.digest.begin());
  size_t i = 65;
  uint64_t size = 0;
  const size_t digitsStart = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
    // A sixteenth digit is refused, so size stays below 10^15 and the multiplication cannot
    // overflow.
    if (i - digitsStart >= 15) return false;  // beyond any file we would fetch
    size = size * 10 + static_cast<uint64_t>(line[i] - '0');
    ++i;
  }
  if (i == digitsStart || i >= line.size() || line[i] != ' ') return false;
  entry.size = size;
  entry.name = std::string(line.substr(i + 1));
  return entry.name.size() <= 255 && IsSafeRelativePath(entry.name);
}

}  // namespace

std::string FileManifest::NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

std::optional<FileManifest> FileManifest::Verify(std::string_view text, std::span<const uint8_t> publicKeyDer) {
  if (text.size() > kMaxBytes) return std::nullopt;
  const size_t signatureAt = text.rfind(kSignatureLine);
  if (signatureAt == std::string_view::npos) return std::nullopt;
  // The + 1 keeps the last entry's line feed among the signed bytes, as Sign does. Each line of
  // signedPart therefore ends in a line feed, and the find in the loop below cannot fail. Carriage
  // returns are signed too, so converting the line ends of a finished manifest breaks its
  // signature.
  const std::string_view signedPart = text.substr(0, signatureAt + 1);
  std::string_view signatureLine = text.substr(signatureAt + 1 + kSignaturePrefix.size());
  if (const size_t end = signatureLine.find('\n'); end != std::string_view::npos) {
    // Nothing but an empty line may follow the signature.
    if (!WithoutCarriageReturn(signatureLine.substr(end + 1)).empty()) return std::nullopt;
    signatureLine = signatureLine.substr(0, end);
  }
  std::vector<uint8_t> signature;
  // ParseHex accepts empty text, so a signature line without digits has to be caught here.
  if (!ParseHex(WithoutCarriageReturn(signatureLine), signature) || signature.empty()) return std::nullopt;

  ZEVCryptMini::ElGamalEngine engine;
  if (!engine.ReadPublicKey(publicKeyDer)) return std::nullopt;
  const auto* bytes = reinterpret_cast<const uint8_t*>(signedPart.data());
  if (!engine.Verify(std::span<const uint8_t>(bytes, signedPart.size()), signature)) return std::nullopt;

  // Signed: now read it (a signer's malformed line still fails the whole).
  FileManifest manifest;
  size_t start = 0;
  bool first = true;
  while (start < signedPart.size()) {
    const size_t end = signedPart.find('\n', start);
    const std::string_view line = WithoutCarriageReturn(signedPart.substr(start, end - start));
    start = end + 1;
    if (first) {
      if (line != kHeader) return std::nullopt;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    ManifestEntry entry;
    if (!ParseEntry(line, entry) || manifest.entries_.size() >= kMaxEntries) return std::nullopt;
    manifest.entries_.push_back(std::move(entry));
  }
  if (first) return std::nullopt;
  return manifest;
}

// The signature covers body up to and including its last line feed, and the signature line is
// appended only afterwards. With no entries the result is a signed header, which Verify reads as
// an empty list.
std::string FileManifest::Sign(const std::vector<ManifestEntry>& entries, std::span<const uint8_t> privateKeyDer) {
  std::string body = std::string(kHeader) + "\n";
  for (const ManifestEntry& entry : entries) {
    if (!IsSafeRelativePath(entry.name) || entry.name.size() > 255) return {};
    body += Sha256::Hex(entry.digest) + " " + std::to_string(entry.size) + " " + entry.name + "\n";
  }
  ZEVCryptMini::ElGamalEngine engine;
  if (!engine.ReadPrivateKey(privateKeyDer)) return {};
  std::vector<uint8_t> signature;
  const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
  if (!engine.Sign(std::span<const uint8_t>(bytes, body.size()), signature)) return {};
  return body + std::string(kSignaturePrefix) + ToHex(signature) + "\n";
}

// Searches from the front, so the first of two entries whose names differ only in case or
// separator wins. The pointer refers into entries_ and must not outlive the manifest.
const ManifestEntry* FileManifest::Find(std::string_view name) const {
  const std::string key = NameKey(name);
  for (const ManifestEntry& entry : entries_)
    if (NameKey(entry.name) == key) return &entry;
  return nullptr;
}

// The size is counted from the bytes hashed, so it belongs to the same reading as the digest.
// After a read error digest is unchanged, but size may hold a partial count.
bool DigestOfFile(std::string_view path, Sha256::Digest& digest, uint64_t& size) {
  plat::File file;
  if (file.open(path, plat::FileMode::read) != 0) return false;
  Sha256 context;
  size = 0;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const plat::IoResult got = file.read(buffer.data(), buffer.size());
    if (got.error != 0) return false;
    if (got.bytes == 0) break;
    context.Update(buffer.data(), got.bytes);
    size += got.bytes;
  }
  digest = context.Final();
  return true;
}

ManifestCheck CheckFileAgainst(const std::optional<FileManifest>& manifest, std::string_view name,
                               std::string_view path) {
  if (!manifest) return ManifestCheck::kNoManifest;
  const ManifestEntry* entry = manifest->Find(name);
  // Decided before the file is opened, so a missing file that is also unlisted gives kNotListed,
  // not kUnreadable.
  if (!entry) return ManifestCheck::kNotListed;
  Sha256::Digest digest;
  uint64_t size = 0;
  if (!DigestOfFile(path, digest, size)) return ManifestCheck::kUnreadable;
  return size == entry->size && digest == entry->digest ? ManifestCheck::kMatches : ManifestCheck::kMismatch;
}

const char* ManifestCheckText(ManifestCheck check) {
  switch (check) {
    case ManifestCheck::kMatches: return "matches the manifest";
    case ManifestCheck::kNoManifest: return "no signed manifest";
    case ManifestCheck::kNotListed: return "not listed in the manifest";
    case ManifestCheck::kMismatch: return "differs from the manifest";
    case ManifestCheck::kUnreadable: return "cannot be read";
  }
  return "";
}

}  // namespace shell
