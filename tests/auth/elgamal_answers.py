#!/usr/bin/env python3
"""Known answers of the ElGamal block format and signatures with fixed
randomness, computed with Python integers and hashlib alone.

The generator: seed = MD5(seed material); block i = MD5(seed || i as 8 bytes,
least significant first), i from 0; bytes are taken from the blocks in order.
A random number of n bits is ceil(n/8) bytes, the first masked to its low
((n + 7) mod 8) + 1 bits, read most significant first.

usage: elgamal_answers.py fixtures-folder output-file
Each output line: kind, then space-separated hex fields ("-" for no bytes).
"""
import hashlib
import math
import os
import sys


class Generator:
    def __init__(self, material):
        self.seed = hashlib.md5(material).digest()
        self.counter = 0
        self.block = b""

    def next_bytes(self, n):
        out = bytearray()
        while len(out) < n:
            if not self.block:
                self.block = hashlib.md5(self.seed + self.counter.to_bytes(8, "little")).digest()
                self.counter += 1
            out.append(self.block[0])
            self.block = self.block[1:]
        return bytes(out)

    def number(self, bits):
        count = (bits + 7) // 8
        if count == 0:
            return 0
        raw = bytearray(self.next_bytes(count))
        raw[0] &= (1 << (((bits + 7) % 8) + 1)) - 1
        return int.from_bytes(raw, "big")


def read_key(path):
    data = open(path, "rb").read()
    assert data[0] == 0x30

    def length(at):
        first = data[at]
        if first < 0x80:
            return first, at + 1
        count = first & 0x7F
        return int.from_bytes(data[at + 1:at + 1 + count], "big"), at + 1 + count

    _, at = length(1)
    numbers = []
    while at < len(data):
        assert data[at] == 0x02
        n, at = length(at + 1)
        numbers.append(int.from_bytes(data[at:at + n], "big"))
        at += n
    return numbers  # p, q, g, y, x


def fixed(value, width):
    return (value % (1 << (8 * width))).to_bytes(width, "big")


def encrypt(key, data, gen):
    p, q, g, y = key[:4]
    k = p.bit_length() // 8
    per_block = k - 3
    blocks = -(-len(data) // per_block)
    out = blocks.to_bytes(4, "little")
    for i in range(blocks):
        chunk = data[i * per_block:(i + 1) * per_block]
        c = len(chunk)
        plain = bytes(k - 2 - c) + chunk + bytes([c])
        m = int.from_bytes(plain, "big")
        while True:
            r = gen.number(p.bit_length() - 1)
            if r:  # the low bit can only be set inside the number's length
                r |= 1
            if math.gcd(r, p - 1) == 1:
                break
        a = pow(g, r, p)
        b = pow(y, r, p) * m % p
        out += fixed(a, k) + fixed(b, k)
    return out


def digest_number(data, q):
    d = hashlib.md5(data).digest()
    bits = q.bit_length()
    if bits > 128:
        return int.from_bytes(d, "big")
    width = (bits + 7) // 8
    return int.from_bytes(d[:width], "big") >> (8 * width - bits + 1)


def sign(key, data, gen):
    p, q, g, y, x = key
    h = digest_number(data, q)
    while True:
        while True:
            k = gen.number((q - 4).bit_length())
            if k <= q - 4:
                break
        k += 2
        r = ((pow(g, k, p) + h) % p) % q
        s = (k - x * r) % q
        if r != 0:
            break
    width = (q.bit_length() + 7) // 8
    return fixed(r, width) + fixed(s, width)


def hexed(b):
    return b.hex() if b else "-"


def main():
    folder, output = sys.argv[1], sys.argv[2]
    lines = []
    seed = b"zev known answers"
    gen = Generator(seed)
    lines.append(f"random {hexed(seed)} {hexed(gen.next_bytes(40))} {gen.counter}")
    for name in ("elgamal-2048-224", "elgamal-1024-160", "elgamal-512-120"):
        key = read_key(os.path.join(folder, name + ".der"))
        k = key[0].bit_length() // 8
        messages = [
            b"",
            b"\x00",
            b"\x00\x00\x07secret",
            bytes(range(256))[: k - 3],
            bytes((i * 7) & 0xFF for i in range(k - 2)),
            b"The quick brown fox jumps over the lazy dog" * 3,
        ]
        for index, message in enumerate(messages):
            material = f"{name} encrypt {index}".encode()
            lines.append(f"encrypt {name} {hexed(material)} {hexed(message)} "
                         f"{hexed(encrypt(key, message, Generator(material)))}")
        for index, message in enumerate(messages[1:]):
            material = f"{name} sign {index}".encode()
            lines.append(f"sign {name} {hexed(material)} {hexed(message)} "
                         f"{hexed(sign(key, message, Generator(material)))}")
            h = digest_number(message, key[1])
            lines.append(f"digest {name} {hexed(message)} {hexed(h.to_bytes((h.bit_length() + 7) // 8, 'big'))}")
    with open(output, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
