#!/usr/bin/env python3
"""Prints the Markdown table of docs/performance.md from the JSON of
velumor_benchmark (run with --benchmark_repetitions and
--benchmark_out_format=json): x real time, median of the repetitions, one
row per job and geometry, one column per code path.

Usage: bench/throughput_table.py BENCH.json
"""
import json
import sys
from collections import defaultdict

PATHS = ("scalar", "sse2", "neon", "avx2", "avx512")
GEOMETRIES = {  # benchmark geometry -> the filter as the table names it
    "builtin35": "built-in, 35 taps",
    "builtin8": "built-in, factor 8",
    "file35": "file, 35 taps",
    "file95": "file, 95 taps",
    "file255": "file, 255 taps",
    "factor3": "file, factor 3",
    "factor6": "file, factor 6",
    "factor8": "file, factor 8",
    "factor16": "file, factor 16",
    "factor32": "file, factor 32",
}


def medians(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    rows = defaultdict(dict)  # (direction, geometry, ms) -> {path: x real time}
    for b in data["benchmarks"]:
        if b.get("aggregate_name", "median") != "median":
            continue
        direction, code_path, geometry, frame = b.get("run_name", b["name"]).split("/")[:4]
        rows[(direction, geometry, int(frame.rstrip("ms")))][code_path] = b["x_realtime"]
    return rows


def main():
    rows = medians(sys.argv[1])
    paths = [p for p in PATHS if any(p in r for r in rows.values())]
    order = list(GEOMETRIES)
    header = ["job", "filter", "frame"] + paths + ["best / scalar"]
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join(["---"] * 3 + ["---:"] * (len(paths) + 1)) + "|")
    for (direction, geometry, ms) in sorted(
            rows, key=lambda k: (k[0] != "down", order.index(k[1]), k[2])):
        speeds = rows[(direction, geometry, ms)]
        cells = [f"{speeds[p]:,.0f}" if p in speeds else "" for p in paths]
        best = max(speeds.values()) / speeds["scalar"] if "scalar" in speeds else float("nan")
        print(f"| {direction} | {GEOMETRIES[geometry]} | {ms} ms | " + " | ".join(cells) +
              f" | {best:.1f} |")


if __name__ == "__main__":
    main()
