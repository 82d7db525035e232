#!/usr/bin/env python3
"""Known answers of the library's lagged random generator, from its description.

usage: lagged_random_answers.py SOURCE_DIR OUTPUT_FILE

Reads the generator's 55 stored initial words from duvo/core/LaggedRandom.cpp
and steps the generator as described:
  seeding with s: m = s XOR (s rotated by 16 bits); every table word ^= m;
    j = m mod 55; k = (j + 24) mod 55 (seeds add up on the same table);
  a value below n (n = 0 counts as 1): b = the number of significant bits of
    n; repeat: j and k step down by one (0 wraps to 54); table[j] += table[k]
    (mod 2^32); r = table[j] >> (32 - b); until r < n.
Writes one line per case: the seeds (comma-separated), then pairs "n value".
"""
import re
import sys

MASK = 0xFFFFFFFF


class Generator:
    def __init__(self, table):
        self.table = list(table)
        self.j, self.k = 0, 24

    def seed(self, s):
        m = s ^ (((s << 16) | (s >> 16)) & MASK)
        self.table = [w ^ m for w in self.table]
        self.j = m % 55
        self.k = (self.j + 24) % 55

    def next(self, n):
        n = max(n, 1)
        b = n.bit_length()
        while True:
            self.j = 54 if self.j == 0 else self.j - 1
            self.k = 54 if self.k == 0 else self.k - 1
            self.table[self.j] = (self.table[self.j] + self.table[self.k]) & MASK
            r = self.table[self.j] >> (32 - b)
            if r < n:
                return r


# Bounds that need every bit count, rejections (just above a power of two)
# and the degenerate ones.
BOUNDS = [1, 0, 2, 6, 7, 100, 1000, 65536, 65537, 0x80000001, 0xFFFFFFFF]
SEEDS = [[0], [7], [12345], [0xDEADBEEF], [0xFFFFFFFF], [99, 100]]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1] + "/duvo/core/LaggedRandom.cpp") as f:
        source = f.read()
    match = re.search(r"kInitialTable\[55\]\s*=\s*\{(.*?)\};", source, re.S)
    if not match:
        sys.exit("lagged_random_answers.py: initial table not found")
    table = [int(w, 16) for w in re.findall(r"0x([0-9A-Fa-f]+)", match.group(1))]
    if len(table) != 55:
        sys.exit("lagged_random_answers.py: %d initial words, not 55" % len(table))
    with open(sys.argv[2], "w") as out:
        for seeds in SEEDS:
            g = Generator(table)
            for s in seeds:
                g.seed(s)
            pairs = []
            for _ in range(3):
                for n in BOUNDS:
                    pairs.append("%d %d" % (n, g.next(n)))
            out.write(",".join(str(s) for s in seeds) + " " + " ".join(pairs) + "\n")


if __name__ == "__main__":
    main()
