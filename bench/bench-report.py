#!/usr/bin/env python3
"""The tables of scripts/bench.sh from the runs it made.

Usage: bench-report.py PLAIN.json MASKED.json [ROUNDS_DIR]

PLAIN.json and MASKED.json are Google Benchmark's JSON of the run on the
hardware paths and of the portable run beside a masked OpenSSL, every
repetition included. ROUNDS_DIR, where there is one, holds the rounds in which
each opening case ran alone in a fresh process (ROUND-CASE.json), by turns with
Node's (ROUND-node.jsonl, from bench/node-opening.mjs): a fresh process gives
every case the same heap, which decides how a 1 MiB opening's large blocks come
and go.

Each case "<case>/ours" is paired with "<case>/openssl" or "<case>/zlib". A
time is the median over the repetitions, its spread the lowest and highest
repetition as a share of the median; a ratio is ours / reference within one run.
"""

import json
import pathlib
import statistics
import sys

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
REFERENCES = ("openssl", "zlib")
SMALL, LARGE = 1 << 10, 1 << 20


def repetitions(path, field="cpu_time"):
    """{benchmark name: [nanoseconds per repetition]}, in the order of registration."""
    times, order = {}, {}
    for run in json.loads(pathlib.Path(path).read_text())["benchmarks"]:
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        name = run["run_name"]
        times.setdefault(name, []).append(run[field] * SCALE[run["time_unit"]])
        order[name] = (run["family_index"], run["per_family_instance_index"])
    return {name: times[name] for name in sorted(times, key=order.get)}


def split_name(name):
    """("aes128_cbc_encrypt/1024", "ours") for "aes128_cbc_encrypt/ours/1024"."""
    parts = name.split("/")
    for i, part in enumerate(parts):
        if part in ("ours",) + REFERENCES + ("node",):
            return "/".join(parts[:i] + parts[i + 1:]), part
    return name, ""


def duration(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} us"
    return f"{ns:.1f} ns"


def spread(values):
    median = statistics.median(values)
    return f"-{(median - min(values)) / median * 100:.0f}/+{(max(values) - median) / median * 100:.0f}%"


def timed(values):
    return f"{duration(statistics.median(values))} ({spread(values)})" if values else "-"


def ratios(first, second):
    """Repetition by repetition: first[i] / second[i]."""
    return [a / b for a, b in zip(first, second)]


def ratio_cell(values):
    if not values:
        return "-"
    return f"**{statistics.median(values):.2f}** [{min(values):.2f}-{max(values):.2f}]"


def paired(times):
    """{case: {"ours": [...], "openssl" or "zlib": [...]}} in first-seen order."""
    cases = {}
    for name, values in times.items():
        case, side = split_name(name)
        if side:
            cases.setdefault(case, {})[side if side == "ours" else "reference"] = values
    return cases


def reference_ratio(sides):
    if "ours" not in sides or "reference" not in sides:
        return []
    return [statistics.median(sides["ours"]) / statistics.median(sides["reference"])]


def main():
    plain, masked = (paired(repetitions(p)) for p in sys.argv[1:3])
    print("Times: median over the repetitions (lowest and highest repetition against the median).")
    print("Ratio: median of ours / median of the reference (OpenSSL, or zlib for crc32) in the same run.")
    print()
    print("| Case | Ours, hardware paths | Reference as it comes | Ratio "
          "| Ours, portable | Reference, masked | Ratio |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for case, sides in plain.items():
        other = masked.get(case, {})
        cells = []
        for run in (sides, other):
            ratio = reference_ratio(run)
            cells += [timed(run.get("ours", [])), timed(run.get("reference", [])),
                      f"**{ratio[0]:.2f}**" if ratio else "-"]
        print(f"| {case} | " + " | ".join(cells) + " |")
    if len(sys.argv) > 3:
        rounds_tables(pathlib.Path(sys.argv[3]))


def rounds_tables(rounds):
    """The openings that ran one case per process, round by round."""
    times = {}
    for path in sorted(rounds.glob("*.json")):
        for name, values in repetitions(path, "real_time").items():
            times.setdefault(name, {})[int(path.name.split("-")[0])] = values[0]
    for path in sorted(rounds.glob("*-node.jsonl")):
        for line in path.read_text().splitlines():
            run = json.loads(line)
            times.setdefault(run["name"], {})[int(path.name.split("-")[0])] = run["real_time_ns"]
    if not times:
        return
    count = max(len(by_round) for by_round in times.values())

    def by_round(first, second, scale=1.0):
        a, b = times.get(first, {}), times.get(second, {})
        return [a[r] / (scale * b[r]) for r in sorted(a) if r in b]

    def values(name):
        return list(times.get(name, {}).values())

    print()
    print(f"Openings on the hardware paths, each case alone in a fresh process, {count} rounds by turns "
          "(wall-clock time); ratios round by round: median [lowest-highest].")
    print()
    print("Linearity: a 1 MiB opening / 1024 openings of 1 KiB; 1.00 is linear.")
    print()
    print("| Opening | Ours 1 KiB | Ours 1 MiB | Ours | Reference 1 KiB | Reference 1 MiB | Reference |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for case, label in (("opening_by_payload", "DecryptionAES_Export / OpenSSL"),
                        ("fno_address_opening", "dvz_open / OpenSSL + zlib")):
        cells = []
        for side in ("ours", "openssl"):
            small, large = f"{case}/{side}/{SMALL}", f"{case}/{side}/{LARGE}"
            cells += [timed(values(small)), timed(values(large)), ratio_cell(by_round(large, small, 1024))]
        print(f"| {label} | " + " | ".join(cells) + " |")

    node_cases = sorted({name for name in times if "/node/" in name}, key=lambda n: int(n.split("/")[-1]))
    if not node_cases:
        return
    print()
    print(f"dvz_open beside Node {node_version(rounds)} doing the same opening (bench/node-opening.mjs) "
          "and beside OpenSSL + zlib; above 1: the library is faster.")
    print()
    print("| Payload | dvz_open | Node | Node / dvz_open | OpenSSL + zlib | OpenSSL + zlib / dvz_open |")
    print("|---|---:|---:|---:|---:|---:|")
    for node in node_cases:
        size = node.split("/")[-1]
        ours, openssl = f"fno_address_opening/ours/{size}", f"fno_address_opening/openssl/{size}"
        print(f"| {size} bytes | {timed(values(ours))} | {timed(values(node))} | "
              f"{ratio_cell(by_round(node, ours))} | {timed(values(openssl))} | "
              f"{ratio_cell(by_round(openssl, ours))} |")


def node_version(rounds):
    version = rounds / "node-version.txt"
    return version.read_text().strip() if version.exists() else ""


if __name__ == "__main__":
    main()
