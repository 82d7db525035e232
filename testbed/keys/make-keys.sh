#!/usr/bin/env bash
# Makes the testbed servers' own ElGamal keys: the verifier (signs the key
# block), the authentication server's key (in the key block; signs
# certificates), the profile server's key, the members' key and the key that
# signs the shell's file manifest (manifest.der; the shell holds manifest.pub.der).
# DSA-style parameters from openssl, rewrapped as SEQUENCE {p, q, g, y, x}
# and {p, q, g, y} by the crypto tests' rewrap_dsa_key.py.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_key() {
  local name=$1 bits=$2 qbits=$3
  openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:$bits \
    -pkeyopt dsa_paramgen_q_bits:$qbits -out "$work/params.pem"
  openssl genpkey -paramfile "$work/params.pem" -out "$work/key.pem"
  openssl dsa -in "$work/key.pem" -outform DER -out "$work/key.der"
  python3 ../../tests/auth/fixtures/rewrap_dsa_key.py "$work/key.der" "$name.der" "$name.pub.der"
}
make_key verifier 2048 224
make_key authserver 1024 160
make_key profileserver 1024 160
make_key member 1024 160
make_key manifest 2048 224
