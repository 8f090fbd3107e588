#!/usr/bin/env python3
"""Writes the Wycheproof test vectors that the tests read as plain tables.

Source: Project Wycheproof (github.com/C2SP/wycheproof), testvectors_v1/, commit
dac1dd4729fd1f8dd9e1e9f3dce51d783da6c166: x25519_test.json, aes_gcm_test.json,
hkdf_sha256_test.json, hmac_sha256_test.json. Usage:
    make-wycheproof-tables.py WYCHEPROOF_TESTVECTORS_DIR
writes wycheproof-*.txt beside this script. Each line is one test: its tcId, its
result (valid, invalid or acceptable) and its values in hexadecimal ("-" for an
empty value), in the order the header names. AES-GCM keeps the groups with
128-bit keys, 96-bit nonces and 128-bit tags only.
"""
import json
import os
import sys

COMMIT = "dac1dd4729fd1f8dd9e1e9f3dce51d783da6c166"
HERE = os.path.dirname(os.path.abspath(__file__))


def hexfield(value):
    return value if value else "-"


def write(name, source, columns, rows, note=""):
    with open(os.path.join(HERE, name), "w") as out:
        out.write(f"# Project Wycheproof, testvectors_v1/{source} (github.com/C2SP/wycheproof, commit {COMMIT})\n")
        if note:
            out.write(f"# {note}\n")
        out.write("# tcId result " + " ".join(columns) + "\n")
        for row in rows:
            out.write(" ".join(str(v) for v in row) + "\n")


def tests(data, keep=lambda group: True):
    for group in data["testGroups"]:
        if keep(group):
            for test in group["tests"]:
                yield group, test


def main(folder):
    load = lambda name: json.load(open(os.path.join(folder, name)))

    data = load("x25519_test.json")
    write("wycheproof-x25519.txt", "x25519_test.json", ["private", "public", "shared"],
          [(t["tcId"], t["result"], t["private"], t["public"], t["shared"]) for _, t in tests(data)])

    data = load("aes_gcm_test.json")
    keep = lambda g: g["keySize"] == 128 and g["ivSize"] == 96 and g["tagSize"] == 128
    write("wycheproof-aes-gcm.txt", "aes_gcm_test.json", ["key", "iv", "aad", "msg", "ct", "tag"],
          [(t["tcId"], t["result"], t["key"], t["iv"], hexfield(t["aad"]), hexfield(t["msg"]), hexfield(t["ct"]),
            t["tag"]) for _, t in tests(data, keep)],
          "the groups with keySize 128, ivSize 96 and tagSize 128")

    data = load("hkdf_sha256_test.json")
    write("wycheproof-hkdf-sha256.txt", "hkdf_sha256_test.json", ["ikm", "salt", "info", "size", "okm"],
          [(t["tcId"], t["result"], hexfield(t["ikm"]), hexfield(t["salt"]), hexfield(t["info"]), t["size"],
            hexfield(t["okm"])) for _, t in tests(data)])

    data = load("hmac_sha256_test.json")
    write("wycheproof-hmac-sha256.txt", "hmac_sha256_test.json", ["tagSizeBits", "key", "msg", "tag"],
          [(t["tcId"], t["result"], g["tagSize"], hexfield(t["key"]), hexfield(t["msg"]), hexfield(t["tag"]))
           for g, t in tests(data)])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
