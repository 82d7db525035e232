#pragma once
// The two callbacks the shell hands the game library with ClientDLLstart,
// and the profile answer behind the value query.
//
// ShellQueryValue answers "USERID" (the member's user id) and "AGE" (the
// member's age in completed years from the profile's birth date), names in
// any case, both in decimal; every other name gives the empty text. The
// answer lives in one static buffer of 516 bytes (at most 515 characters;
// longer answers are cut), valid until the next call; never null.
//
// ShellTransformValue passes the four bytes of a value (little-endian)
// through the member's private-key decryption and returns the decrypted
// word, or 0 when the call does not succeed.
//
// Both read the member from the source installed with SetGameMember (none:
// user id 0, and every transform gives 0).

#include <cstdint>
#include <string>

namespace shell {

class GameMember;

inline constexpr size_t kQueryAnswerBuffer = 516;

// Installs the member the callbacks answer for (null: none). The source must
// outlive its installation.
void SetGameMember(GameMember* member);
GameMember* CurrentGameMember();

// The profile answer for a name (see above), before it is cut.
std::string ShellAnswerProfileQuery(const char* name);

extern "C" {
const char* ShellQueryValue(const char* name);
uint32_t ShellTransformValue(uint32_t value);
}

}  // namespace shell
