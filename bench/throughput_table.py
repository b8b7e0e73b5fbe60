#!/usr/bin/env python3
"""Prints the Markdown tables of docs/performance.md from the JSON of
velumor_benchmark (run with --benchmark_repetitions and
--benchmark_out_format=json): x real time, median of the repetitions, one
row per job and geometry, one column per code path. Given each set's
multiply-add limit (velumor_multiply_add_limit, G vectors a second), it
also prints each path's share of it, counting only the products the
definition forms (2 x G per upsampler output, 2 x TapCount down), for the
jobs as picked and for each upsampler layout on its own.

Usage: bench/throughput_table.py BENCH.json [sse2=4.8 avx2=7.0 avx512=6.6]
"""
import json
import sys
from collections import defaultdict

PATHS = ("scalar", "sse2", "neon", "avx2", "avx512")
LANES = {"scalar": 1, "sse2": 2, "neon": 2, "avx2": 4, "avx512": 8}
FIXED = {  # benchmark geometry -> the filter as the table names it
    "builtin35": "built-in, 35 taps",
    "builtin8": "built-in, factor 8",
    "file35": "file, 35 taps",
    "file95": "file, 95 taps",
    "file255": "file, 255 taps",
}
DESIGNED = {
    "22050to8000": "fine grid 22050 -> 8000, L 160, G 110",
    "44100to48000": "fine grid 44100 -> 48000, L 160, G 42",
    "8000to22050": "fine grid 8000 -> 22050, L 441, G 42",
    "48000to44100": "fine grid 48000 -> 44100, L 147, G 44",
    "48000to16000": "fine grid 48000 -> 16000, L 1, G 100",
    "24000to8000": "fine grid 24000 -> 8000, L 1, G 250",
}


def describe(geometry):
    if geometry in FIXED:
        return FIXED[geometry]
    if geometry in DESIGNED:
        return DESIGNED[geometry]
    factor, g = geometry[len("factor"):].split("g")
    return f"file, factor {factor}, G {g}"


def order(geometry):
    if geometry in FIXED:
        return (0, list(FIXED).index(geometry), 0)
    if geometry in DESIGNED:
        return (2, list(DESIGNED).index(geometry), 0)
    factor, g = geometry[len("factor"):].split("g")
    return (1, int(g), int(factor))


def medians(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    rows = defaultdict(dict)  # (job, geometry, ms) -> {path: (x real time, mul_adds/s)}
    for b in data["benchmarks"]:
        if b.get("aggregate_name", "median") != "median" or "x_realtime" not in b:
            continue
        job, code_path, geometry, frame = b.get("run_name", b["name"]).split("/")[:4]
        rows[(job, geometry, int(frame.rstrip("ms")))][code_path] = (b["x_realtime"], b["mul_adds"])
    return rows


def table(rows, jobs, limits, with_share):
    keys = sorted((k for k in rows if k[0] in jobs),
                  key=lambda k: (jobs.index(k[0]), order(k[1]), k[2]))
    paths = [p for p in PATHS if any(p in rows[k] for k in keys)]
    ratio_column = ["best / scalar"] if "scalar" in paths else []
    header = ["job", "filter", "frame"] + paths + ratio_column
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join(["---"] * 3 + ["---:"] * (len(paths) + len(ratio_column))) + "|")
    for key in keys:
        job, geometry, ms = key
        speeds = rows[key]
        cells = []
        for p in paths:
            if p not in speeds:
                cells.append("")
                continue
            cell = f"{speeds[p][0]:,.0f}"
            if with_share and p in limits:
                cell += f" ({100 * speeds[p][1] / (limits[p] * 1e9 * LANES[p]):.0f} %)"
            cells.append(cell)
        if ratio_column:
            best = max(s[0] for s in speeds.values())
            cells.append(f"{best / speeds['scalar'][0]:.1f}" if "scalar" in speeds else "")
        print(f"| {job} | {describe(geometry)} | {ms} ms | " + " | ".join(cells) + " |")


def main():
    rows = medians(sys.argv[1])
    limits = {k: float(v) for k, v in (a.split("=") for a in sys.argv[2:])}
    table(rows, ["down", "up"], limits, with_share=bool(limits))
    if any(k[0].startswith("layout-") for k in rows):
        print()
        table(rows, ["layout-slot", "layout-output"], limits, with_share=bool(limits))


if __name__ == "__main__":
    main()
