#!/usr/bin/env python3
"""Calls every path of the binding that takes a buffer from the library (both
builders, an opening, a refused build, a refused opening, the sealed builders, key
pairs, key rings and sealed openings) CALLS times in all, and
fails if the process's resident size grows with the calls. With --control, one
address per round is deliberately not released, to show that the measure sees a leak.

Usage: DIVOVIVAZEZO_LIBRARY=build/gcc/libDIvOvivaZezo.so.1 leak-check.py [CALLS] [--control]
"""

import ctypes
import gc
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "src"))
import divovivazezo as dvz  # noqa: E402


def resident_kib() -> int:
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def main() -> int:
    arguments = [argument for argument in sys.argv[1:] if argument != "--control"]
    control = "--control" in sys.argv[1:]
    calls = int(arguments[0]) if arguments else 100_000
    fno = dvz.fno_address("RC", "LC", "m", "p")
    damaged = fno[:-4]
    key = dvz.generate_key_pair()
    ring = dvz.KeyRing([key.private_key])

    def round_of_calls() -> None:
        dvz.open_request(dvz.bitanswer_address("request text"))
        dvz.fno_address("RC", "LC", "machine", "product", dvz.Kind.RETURN)
        for refused in (lambda: dvz.bitanswer_address(""), lambda: dvz.open_request(damaged)):
            try:
                refused()
            except dvz.RequestError:
                pass
        dvz.open_request(dvz.sealed_fno_address(key.public_key, "RC", "LC", "machine", "product"), ring)
        dvz.KeyRing([dvz.generate_key_pair().private_key]).close()
        dvz.KeyRing([key.private_key])  # released when collected
        dvz.public_key_of(key.private_key)
        if control:
            for _ in range(2):
                address = ctypes.c_void_p()
                dvz._lib.dvz_bitanswer_address(b"leaked", 0, ctypes.byref(address))

    per_round = 11
    for _ in range(calls // per_round // 10):  # warm up: allocator and interpreter caches
        round_of_calls()
    gc.collect()
    before = resident_kib()
    for _ in range(calls // per_round):
        round_of_calls()
    gc.collect()
    after = resident_kib()
    growth = after - before
    print(f"leak check{' (control)' if control else ''}: {calls} calls through {dvz.library_path()}: "
          f"resident {before} KiB before, {after} KiB after, growth {growth} KiB")
    # 18 000 unreleased addresses (the control, two a round) are some 2.7 MiB; a leak
    # of one buffer per round shows as well.
    return 0 if growth < 1024 else 1


if __name__ == "__main__":
    sys.exit(main())
