#!/usr/bin/env python3
"""Reference values for the player's fixed-point library, computed from the
formulas with Python's exact integers and 60-digit decimals (no floating point).

Prints the tables and the results of the scalar functions for a fixed set of
inputs; the C++ test compares the library against every line.
  table sin K VALUE | table sqrt K VALUE | table atannode K VALUE | table atancoef K VALUE
  NAME ARG... = RESULT
"""
from decimal import Decimal, getcontext, ROUND_HALF_UP, ROUND_FLOOR
import sys

getcontext().prec = 60
ONE = 1 << 16
I32_MIN, I32_MAX = -(1 << 31), (1 << 31) - 1


def wrap32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= (1 << 31) else v


def d_atan(x):
    # atan by halving the argument twice, then the Taylor series.
    x = Decimal(x)
    halvings = 0
    while abs(x) > Decimal("0.2"):
        x = x / (1 + (1 + x * x).sqrt())
        halvings += 1
    term, total, n, x2 = x, x, 1, x * x
    while True:
        term = -term * x2
        add = term / (2 * n + 1)
        if abs(add) < Decimal(10) ** -58:
            break
        total += add
        n += 1
    return total * (1 << halvings)


PI = 4 * (4 * d_atan(Decimal(1) / 5) - d_atan(Decimal(1) / 239))


def d_sin(x):
    term, total, n = x, x, 1
    while True:
        term = -term * x * x / ((2 * n) * (2 * n + 1))
        if abs(term) < Decimal(10) ** -58:
            break
        total += term
        n += 1
    return total


def rnd(d):
    return int(d.to_integral_value(rounding=ROUND_HALF_UP))


SIN = [rnd(d_sin(PI * k / 720) * (1 << 31)) for k in range(362)]
SQRT = [rnd((1 + (Decimal(k) / 64) ** 2).sqrt() * (1 << 20)) for k in range(65)]
SQRT.append(SQRT[64])
NODES = [0, 3355, 16777, 33554, 335544, 3355443, 10066329, 16777216, 23488102, 30198988, 33554432]


def atan_coefficients():
    # Newton divided differences of atan in degrees, taken at the stored 7.25 nodes.
    xs = [Decimal(n) / (1 << 25) for n in NODES]
    column = [d_atan(x) * 180 / PI for x in xs]
    coefs = [column[0]]
    for order in range(1, len(xs)):
        column = [(column[i + 1] - column[i]) / (xs[i + order] - xs[i]) for i in range(len(column) - 1)]
        coefs.append(column[0])
    return [rnd(c * (1 << 25)) for c in coefs]


COEF = atan_coefficients()


def mul_shift(a, b, n):
    p = a * b
    return wrap32((p >> n) + ((p >> (n - 1)) & 1))


def fmul(a, b):
    return mul_shift(a, b, 16)


def div_bits(a, b, n):
    neg = (a < 0) != (b < 0)
    if b == 0:
        return I32_MAX if a >= 0 else I32_MIN
    ua = 0x7FFFFFFF if a == I32_MIN else abs(a)
    ub = 0x7FFFFFFF if b == I32_MIN else abs(b)
    sat = I32_MIN if neg else I32_MAX
    if ua // ub >= (1 << (31 - n)):
        return sat
    q, r = divmod(ua << n, ub)
    if 2 * r >= ub:
        q += 1
    if q > 0x7FFFFFFF:
        return sat
    return -q if neg else q


def fdiv(a, b):
    return div_bits(a, b, 16)


def sin_core(g):
    k = g >> 14
    f = g - (k << 14)
    diff = wrap32(SIN[k + 1] - SIN[k])
    value = (SIN[k] + mul_shift(diff, f, 14)) & 0xFFFFFFFF
    return (value + (1 << 14)) >> 15


def reduce_angle(a):
    return a % (360 * ONE)


def fsin(a):
    a = reduce_angle(a)
    neg = a >= 180 * ONE
    g = a - 180 * ONE if neg else a
    if g > 90 * ONE:
        g = 180 * ONE - g
    r = sin_core(g)
    return -r if neg else r


def fcos(a):
    a = reduce_angle(a)
    if a < 90 * ONE:
        return sin_core(90 * ONE - a)
    if a < 270 * ONE:
        g = a - 90 * ONE
        if g > 90 * ONE:
            g = 180 * ONE - g
        return -sin_core(g)
    return sin_core(a - 270 * ONE)


def poly(e):
    x25 = e << 9
    d = COEF[10]
    for i in range(9, -1, -1):
        d = wrap32(mul_shift(d, wrap32(x25 - NODES[i]), 25) + COEF[i])
    return (d + (1 << 8)) >> 9


def fatan(x):
    e = 0x7FFFFFFF if x == I32_MIN else abs(x)
    r = poly(e) if e <= ONE else 90 * ONE - poly(div_bits(ONE, e, 16))
    return -r if x < 0 else r


def fatan2(y, x):
    if x == 0:
        return -90 * ONE if y < 0 else 90 * ONE
    r = fatan(div_bits(y, x, 16))
    if x < 0:
        r = r + 180 * ONE if y >= 0 else r - 180 * ONE
    return r


def vlen(vx, vy):
    ax, ay = wrap32(abs(vx)), wrap32(abs(vy))
    big, small = max(ax, ay), min(ax, ay)
    if big == 0:
        return 0
    t = min(max(fdiv(small, big), 0), ONE)
    i, w = t >> 10, t & 0x3FF
    s = ((1024 - w) * SQRT[i] + w * SQRT[i + 1]) >> 14
    return fmul(big, s)


def exact_atan_degrees(x):
    return d_atan(Decimal(x) / ONE) * 180 / PI


def main():
    out = sys.stdout
    for name, table in (("sin", SIN), ("sqrt", SQRT), ("atannode", NODES), ("atancoef", COEF)):
        for k, v in enumerate(table):
            out.write(f"table {name} {k} {v}\n")
    values = [0, 1, -1, 2, 3, 0x7FFF, 0x8000, -0x8000, 0xFFFF, ONE, -ONE, ONE + 1, 3 * ONE, 12345, -98765,
              0x7FFFFFFF, I32_MIN, 0x12345678, -0x12345678, 32768, 46341, 1 << 24, -(1 << 20)]
    for a in values:
        for b in values:
            out.write(f"FixedMul {a} {b} = {fmul(a, b)}\n")
            out.write(f"FixedDiv {a} {b} = {fdiv(a, b)}\n")
    for n in (1, 8, 15, 25, 31):
        for a, b in ((3, 5), (-7, 2), (0x40000000, 3), (I32_MIN, -1), (123456789, 987)):
            out.write(f"FixedDivBits {a} {b} {n} = {div_bits(a, b, n)}\n")
    angles = list(range(-720 * ONE, 721 * ONE, 7 * ONE + 12345)) + [0, 90 * ONE, -90 * ONE, 180 * ONE, 270 * ONE,
                                                                     360 * ONE, 450 * ONE, 1, 16383, 16384, 16385,
                                                                     I32_MAX, I32_MIN]
    for a in angles:
        out.write(f"FixedSin {a} = {fsin(a)}\n")
        out.write(f"FixedCos {a} = {fcos(a)}\n")
    ratios = [0, 1, 7, 100, 3355, 6553, 20000, 32768, 65535, ONE, ONE + 1, 2 * ONE, 10 * ONE, 1000 * ONE,
              0x7FFFFFFF, I32_MIN, -ONE, -3 * ONE, -12345]
    ratios += list(range(0, 4 * ONE, 997))
    for x in ratios:
        exact = exact_atan_degrees(x) * ONE
        out.write(f"FixedAtan {x} = {fatan(x)} exact {rnd(exact)}\n")
    for y in (0, 1, -1, 5, -5, 1000, -ONE):
        for x in (0, 1, -1, 5, -5, 1000, -ONE):
            out.write(f"FixedAtan2 {y} {x} = {fatan2(y, x)}\n")
    for vx, vy in ((3, 4), (0, 0), (-3, 4), (4, -3), (100000, 1), (1, 100000), (65536, 65536), (12345, 54321),
                   (-7, -7), (0x7FFFFFF, 0x3FFFFFF)):
        out.write(f"VectorLength {vx} {vy} = {vlen(vx, vy)}\n")


if __name__ == "__main__":
    main()
