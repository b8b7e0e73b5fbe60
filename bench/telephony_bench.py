#!/usr/bin/env python3
"""A telephony sender's work per 20 ms packet in Python, beside audioop.

    python bench/telephony_bench.py [--rounds N]

For speech at 24000 Hz (realtime speech services) and 22050 Hz (local speech
synthesis), each 20 ms chunk goes to 8000 Hz and is coded as mu-law:

- velumor: Resampler.process on an int16 array, then ulaw_encode;
- the same from the wire: the chunk as base64 PCM in, a base64 media
  message out, as a bot relays it between two WebSockets;
- audioop (before Python 3.13): ratecv and lin2ulaw on the same bytes, with
  and without the wire. ratecv interpolates without a low-pass filter, so
  everything above 4000 Hz folds into the phone band: it does less work
  for a worse result.

Then what a barge-in costs: Resampler.reset() beside a new Resampler, which
designs its filter again. Each round runs every entry over 10 s of speech
(500 packets), so that a slow spell of the shared machine falls on all of
them alike; the fastest round of each entry is reported.
"""

import argparse
import base64
import json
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

LINE_RATE = 8000
SECONDS = 10
PACKETS = SECONDS * 50  # 20 ms each


def timed(function) -> float:
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def media_message(codes: bytes) -> str:
    return json.dumps({"event": "media", "media": {"payload": base64.b64encode(codes).decode("ascii")}})


def packet_entries(rate: int, builtin: bool):
    """name -> function sending the 10 s of speech once, packet by packet."""
    x = signal(rate, SECONDS)
    chunk = rate // 50
    chunks = [x[start : start + chunk] for start in range(0, x.size, chunk)]
    wire = [base64.b64encode(c.tobytes()).decode("ascii") for c in chunks]

    # Made once, as a bot makes it per call: a designed stream's creation
    # takes milliseconds; each pass ends with a reset.
    stream = velumor.Resampler(rate, LINE_RATE, builtin=builtin)

    def ours():
        for c in chunks:
            velumor.ulaw_encode(stream.process(c))
        stream.reset()

    def ours_wire():
        for payload in wire:
            media_message(velumor.ulaw_encode(stream.process(base64.b64decode(payload))))
        stream.reset()

    table = {"velumor": ours, "velumor, base64 in and out": ours_wire}
    if audioop is not None and not builtin:
        raw = [c.tobytes() for c in chunks]

        def theirs():
            state = None
            for c in raw:
                converted, state = audioop.ratecv(c, 2, 1, rate, LINE_RATE, state)
                audioop.lin2ulaw(converted, 2)

        def theirs_wire():
            state = None
            for payload in wire:
                converted, state = audioop.ratecv(base64.b64decode(payload), 2, 1, rate, LINE_RATE, state)
                media_message(audioop.lin2ulaw(converted, 2))

        table.update({"audioop (no low-pass)": theirs, "audioop (no low-pass), base64 in and out": theirs_wire})
    return table


def barge_in_entries():
    """name -> function starting 100 utterances anew at 24000 Hz."""
    x = signal(24000, 0.06)
    stream = velumor.Resampler(24000, LINE_RATE)

    def reset():
        for _ in range(100):
            stream.process(x)
            stream.reset()

    def process_only():
        for _ in range(100):
            stream.process(x)
        stream.reset()

    def recreate():
        for _ in range(100):
            velumor.Resampler(24000, LINE_RATE).process(x)

    return {"reset": reset, "process only": process_only, "new Resampler": recreate}


def fastest(table, rounds: int):
    best = {name: float("inf") for name in table}
    for _ in range(rounds):
        for name, run in table.items():
            best[name] = min(best[name], timed(run))
    return best


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=15)
    arguments = parser.parse_args()
    print(f"velumor {velumor.__version__}, {SECONDS} s of speech in {PACKETS} packets of 20 ms, "
          f"fastest of {arguments.rounds} rounds" + ("" if audioop else "; audioop is not in this Python"))
    print("\n| speech | entry | us per packet | x real time |")
    print("|---|---|---:|---:|")
    for rate, builtin in [(24000, False), (22050, False), (22050, True)]:
        label = f"{rate} Hz" + (", built-in filter" if builtin else "")
        for name, seconds in fastest(packet_entries(rate, builtin), arguments.rounds).items():
            per_packet = seconds / PACKETS
            print(f"| {label} | {name} | {per_packet * 1e6:.1f} | {0.02 / per_packet:,.0f} |")

    best = fastest(barge_in_entries(), arguments.rounds)
    reset = (best["reset"] - best["process only"]) / 100
    recreate = (best["new Resampler"] - best["process only"]) / 100
    print(f"\nbarge-in at 24000 Hz: Resampler.reset() {reset * 1e6:.1f} us, a new Resampler {recreate * 1e6:.0f} us "
          "(each beside 60 ms of speech processed, which is taken out)")


if __name__ == "__main__":
    main()
