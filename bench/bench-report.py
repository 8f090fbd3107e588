#!/usr/bin/env python3
"""The tables of scripts/bench.sh from the runs it made.

Usage: bench-report.py PLAIN.json MASKED.json [ROUNDS_DIR]

PLAIN.json and MASKED.json are Google Benchmark's JSON of the run on the
hardware paths and of the portable run beside a masked OpenSSL, every
repetition included. ROUNDS_DIR, where there is one, holds library-N.json and
node-N.jsonl of the rounds in which the library's FNO openings and Node's
(bench/node-opening.mjs) ran by turns.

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
    """{benchmark name: [nanoseconds per repetition]}, in the order of the run."""
    times = {}
    for run in json.loads(pathlib.Path(path).read_text())["benchmarks"]:
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        times.setdefault(run["run_name"], []).append(run[field] * SCALE[run["time_unit"]])
    return times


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

    print()
    print("Linearity: a 1 MiB opening / 1024 openings of 1 KiB, repetition by repetition: "
          "median [lowest-highest]; 1.00 is linear.")
    print()
    print("| Opening | Side | As it comes | Masked |")
    print("|---|---|---:|---:|")
    for case, label in (("opening_by_payload", "DecryptionAES_Export"), ("fno_address_opening", "dvz_open")):
        for side, who in (("ours", "ours"), ("reference", "OpenSSL (+ zlib)")):
            cells = []
            for run in (plain, masked):
                small = run.get(f"{case}/{SMALL}", {}).get(side, [])
                large = run.get(f"{case}/{LARGE}", {}).get(side, [])
                cells.append(ratio_cell([r / 1024 for r in ratios(large, small)]))
            print(f"| {label} | {who} | " + " | ".join(cells) + " |")

    if len(sys.argv) > 3:
        node_table(pathlib.Path(sys.argv[3]))


def node_table(rounds):
    library, node = {}, {}
    for path in sorted(rounds.glob("library-*.json")):
        for name, values in repetitions(path, "real_time").items():
            library.setdefault(split_name(name)[0], []).extend(values)
    for path in sorted(rounds.glob("node-*.jsonl")):
        for line in path.read_text().splitlines():
            run = json.loads(line)
            node.setdefault(split_name(run["name"])[0], []).append(run["real_time_ns"])
    if not node:
        return
    print()
    print(f"dvz_open beside Node {node_version(rounds)} doing the same opening "
          f"(bench/node-opening.mjs), {len(next(iter(node.values())))} rounds by turns; wall-clock time; "
          "Node / library round by round: median [lowest-highest], above 1: the library is faster.")
    print()
    print("| Payload | Library | Node | Node / library |")
    print("|---|---:|---:|---:|")
    for case, values in node.items():
        ours = library.get(case, [])
        print(f"| {case.split('/')[-1]} bytes | {timed(ours)} | {timed(values)} | "
              f"{ratio_cell(ratios(values, ours))} |")


def node_version(rounds):
    version = rounds / "node-version.txt"
    return version.read_text().strip() if version.exists() else ""


if __name__ == "__main__":
    main()
