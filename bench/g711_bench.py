#!/usr/bin/env python3
"""G.711 coding speed of the Python package beside audioop, in samples per second.

    python bench/g711_bench.py [--rounds N]

Times mu-law and A-law encoding and decoding of 60 s of speech-band audio at
8000 Hz, as one call and as 20 ms (160-sample) calls, with velumor and, where
the Python still has it (before 3.13), audioop with width 2. audioop takes
bytes; velumor encodes numpy arrays, and in the rows "bytes in" the same
bytes as audioop, as a telephony sender has them from the wire. Both decode
the same bytes. Each round runs every entry once, so that a slow spell of
the shared machine falls on all of them alike; the fastest round of each
entry is reported.
"""

import argparse
import time
import warnings

import velumor
from python_bench import signal

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    try:
        import audioop
    except ImportError:
        audioop = None

RATE = 8000
SECONDS = 60
CHUNK = 160  # 20 ms
# The rows of each operation; decoding takes bytes in every row.
CALLS = {"encode": ("one", "20 ms", "20 ms, bytes"), "decode": ("one", "20 ms")}


def timed(function) -> float:
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def entries(law: str, x):
    """(coder, operation, calls) -> function coding the whole job once."""
    encode = getattr(velumor, f"{law}_encode")
    decode = getattr(velumor, f"{law}_decode")
    raw = x.tobytes()
    codes = encode(x)
    chunks = [x[start : start + CHUNK] for start in range(0, x.size, CHUNK)]
    raw_chunks = [chunk.tobytes() for chunk in chunks]
    code_chunks = [codes[start : start + CHUNK] for start in range(0, len(codes), CHUNK)]
    table = {
        ("velumor", "encode", "one"): lambda: encode(x),
        ("velumor", "encode", "20 ms"): lambda: [encode(chunk) for chunk in chunks],
        ("velumor", "decode", "one"): lambda: decode(codes),
        ("velumor", "decode", "20 ms"): lambda: [decode(chunk) for chunk in code_chunks],
        ("velumor", "encode", "20 ms, bytes"): lambda: [encode(chunk) for chunk in raw_chunks],
    }
    if audioop is not None:
        lin2 = getattr(audioop, f"lin2{law}")
        to_lin = getattr(audioop, f"{law}2lin")
        table.update({
            ("audioop", "encode", "one"): lambda: lin2(raw, 2),
            ("audioop", "encode", "20 ms"): lambda: [lin2(chunk, 2) for chunk in raw_chunks],
            ("audioop", "decode", "one"): lambda: to_lin(codes, 2),
            ("audioop", "decode", "20 ms"): lambda: [to_lin(chunk, 2) for chunk in code_chunks],
        })
        table[("audioop", "encode", "20 ms, bytes")] = table[("audioop", "encode", "20 ms")]
    return table


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=15)
    arguments = parser.parse_args()
    x = signal(RATE, SECONDS)
    print(f"velumor {velumor.__version__}, {SECONDS} s at {RATE} Hz ({x.size:,} samples), "
          f"fastest of {arguments.rounds} rounds" + ("" if audioop else "; audioop is not in this Python"))
    print("\n| law | operation | calls | velumor, M samples/s | audioop, M samples/s | velumor / audioop |")
    print("|---|---|---|---:|---:|---:|")
    for law in ("ulaw", "alaw"):
        table = entries(law, x)
        best = {key: float("inf") for key in table}
        for _ in range(arguments.rounds):
            for key, run in table.items():
                best[key] = min(best[key], timed(run))
        for operation in ("encode", "decode"):
            for calls in CALLS[operation]:
                ours = x.size / best[("velumor", operation, calls)] / 1e6
                theirs = x.size / best.get(("audioop", operation, calls), float("inf")) / 1e6
                ratio = f"{ours / theirs:.1f}" if theirs else "-"
                label = {"one": "one of 60 s", "20 ms": "3000 of 20 ms", "20 ms, bytes": "3000 of 20 ms, bytes in"}[calls]
                print(f"| {law} | {operation} | {label} | {ours:,.0f} | {theirs:,.0f} | {ratio} |")


if __name__ == "__main__":
    main()
