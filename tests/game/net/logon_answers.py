#!/usr/bin/env python3
"""Known answers of the room logon handshake, computed from its description.

usage: logon_answers.py SOURCE_DIR OUTPUT_FILE

Reads the handshake's key table and constants from the game's own source
(game/net/LogonChallengeResponse.h and .cpp) and runs the keyed additive lagged
generator step by step, as the handshake describes it:
  1. mixed = challenge XOR (challenge rotated left by the rotation); every
     state word = mixed XOR the key word at its place; the first index is
     mixed mod 55, the second lies the lag further on, mod 55;
  2. both indices step down by one (0 wraps to 54); the word at the second
     index is added to the word at the first (mod 2^32) and stored there; the
     value is the sum's top bits, as many as the bound needs;
  3. a value not below the bound is dropped; the first one below it is the
     answer.
Writes one line per challenge: "challenge answer", both decimal.
"""
import re
import sys

MASK = 0xFFFFFFFF


def constants(header):
    values = {}
    for name in ("kTableSize", "kLag", "kSeedRotation", "kAnswerBound"):
        match = re.search(r"\b%s\s*=\s*(\d+)" % name, header)
        if not match:
            sys.exit("logon_answers.py: %s not found" % name)
        values[name] = int(match.group(1))
    return values


def key_table(source, size):
    match = re.search(r"kKeyTable\[[^\]]*\]\s*=\s*\{(.*?)\};", source, re.S)
    if not match:
        sys.exit("logon_answers.py: key table not found")
    words = [int(w, 16) for w in re.findall(r"0x([0-9A-Fa-f]+)", match.group(1))]
    if len(words) != size:
        sys.exit("logon_answers.py: key table has %d words, not %d" % (len(words), size))
    return words


def answer(challenge, c, key):
    size, lag, rotation, bound = c["kTableSize"], c["kLag"], c["kSeedRotation"], c["kAnswerBound"]
    rotated = ((challenge << rotation) | (challenge >> (32 - rotation))) & MASK
    mixed = challenge ^ rotated
    state = [mixed ^ word for word in key]
    first = mixed % size
    second = (first + lag) % size
    bits = (bound - 1).bit_length()
    while True:
        first = size - 1 if first == 0 else first - 1
        second = size - 1 if second == 0 else second - 1
        state[first] = (state[first] + state[second]) & MASK
        value = state[first] >> (32 - bits)
        if value < bound:
            return value


# Edges of the seed arithmetic and a spread of ordinary challenges (the bot
# makes positive 31-bit ones).
CHALLENGES = [0, 1, 2, 54, 55, 12345, 999999, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xDEADBEEF,
              271828182, 314159265, 1618033988, 2147483646]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source_dir, output = sys.argv[1], sys.argv[2]
    with open(source_dir + "/game/net/LogonChallengeResponse.h") as f:
        c = constants(f.read())
    with open(source_dir + "/game/net/LogonChallengeResponse.cpp") as f:
        key = key_table(f.read(), c["kTableSize"])
    with open(output, "w") as out:
        for challenge in CHALLENGES:
            out.write("%d %d\n" % (challenge, answer(challenge, c, key)))


if __name__ == "__main__":
    main()
