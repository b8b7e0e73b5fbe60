#!/usr/bin/env python3
"""Speech to a phone line with asyncio: 24000 Hz speech, as realtime speech
services send it, to 8000 Hz G.711 mu-law in packets of exactly 160 bytes,
base64 in media messages, one every 20 ms.

    python examples/python/telephony_asyncio.py [--no-pace] SPEECH.wav

SPEECH.wav is mono 16-bit; at any other rate it is first brought to
24000 Hz (e.g. samples/speech-22050.wav). It is spoken twice: half-way
through the first utterance the caller speaks up (barge-in), an
asyncio.Event that makes the packet generator reset its Resampler and stop;
the second utterance then runs to its end. The report gives the cost of each
packet (conversion and encoding, median and largest) and the latency.
"""

import argparse
import asyncio
import base64
import json
import statistics
import time
import wave
from dataclasses import dataclass, field
from typing import AsyncIterator, List

import numpy as np
import velumor

SPEECH_RATE = 24000
LINE_RATE = 8000
PACKET = 160  # bytes: 20 ms of 8000 Hz mu-law
CHUNK = 480  # samples: 20 ms at 24000 Hz, as the speech arrives
PACKET_SECONDS = 0.020
ULAW_SILENCE = b"\xff"  # the code of sample 0, padding the last packet


@dataclass
class Stats:
    costs_ns: List[int] = field(default_factory=list)  # conversion + encoding, per packet
    latency: int = 0  # the most the stream held back after a whole chunk, 8000 Hz samples
    lateness: List[float] = field(default_factory=list)  # seconds each send came after its deadline


def load_speech(path) -> "tuple[np.ndarray, int]":
    """The file's samples at 24000 Hz, and the file's own rate."""
    with wave.open(str(path), "rb") as file:
        if file.getnchannels() != 1 or file.getsampwidth() != 2:
            raise SystemExit(f"{path}: mono 16-bit speech expected")
        rate = file.getframerate()
        samples = np.frombuffer(file.readframes(file.getnframes()), "<i2").astype(np.int16)
    return (samples if rate == SPEECH_RATE else velumor.resample(samples, rate, SPEECH_RATE)), rate


async def ulaw_packets(resampler: velumor.Resampler, speech: np.ndarray, barge_in: asyncio.Event,
                       stats: Stats) -> AsyncIterator[bytes]:
    """The packets of one utterance, the last padded with silence.

    The speech goes in 20 ms chunks; its codes wait until they fill a packet.
    When barge_in is set, what is not yet sent is dropped. Either way the
    resampler is reset on the way out, ready for the next utterance.
    """
    pending = bytearray()
    position = 0
    finished = False
    while not barge_in.is_set():
        start = time.perf_counter_ns()
        while len(pending) < PACKET and not finished:
            if position < speech.size:
                chunk = speech[position : position + CHUNK]
                converted = resampler.process(chunk)
                position += CHUNK
                if chunk.size == CHUNK:  # a part chunk at the end waits for the finish: no delay of the flow
                    stats.latency = max(stats.latency, resampler.latency)
            else:
                converted = resampler.process(speech[:0], last=True)
                finished = True
            pending += velumor.ulaw_encode(converted)
        if not pending:
            break
        packet = bytes(pending[:PACKET]).ljust(PACKET, ULAW_SILENCE)
        del pending[:PACKET]
        stats.costs_ns.append(time.perf_counter_ns() - start)
        yield packet
    resampler.reset()


class Pacer:
    """Releases packets at absolute deadlines, 20 ms apart, on the loop's monotonic clock,
    so that a late packet does not delay the ones after it."""

    def __init__(self, pace: bool, stats: Stats):
        self.pace = pace
        self.stats = stats
        self.deadline = asyncio.get_running_loop().time()

    async def paced(self, packets: AsyncIterator[bytes]) -> AsyncIterator[bytes]:
        loop = asyncio.get_running_loop()
        async for packet in packets:
            if self.pace:
                await asyncio.sleep(max(0.0, self.deadline - loop.time()))
                self.stats.lateness.append(loop.time() - self.deadline)
                self.deadline += PACKET_SECONDS
            else:
                await asyncio.sleep(0)  # lets the other tasks run
            yield packet


def media_message(packet: bytes) -> str:
    return json.dumps({"event": "media", "media": {"payload": base64.b64encode(packet).decode("ascii")}})


class FarEnd:
    """Stands in for the media stream's WebSocket: it keeps what it is sent and, after
    `interrupt_after` packets, reports that the caller speaks, as a real one would
    report it on the socket to the bot's receiving task."""

    def __init__(self, barge_in: asyncio.Event, interrupt_after: int):
        self.barge_in = barge_in
        self.interrupt_after = interrupt_after
        self.utterances: List[List[bytes]] = [[]]

    async def send(self, message: str) -> None:
        event = json.loads(message)
        if event["event"] == "clear":  # the bot's barge-in: drop what is queued, start anew
            self.utterances.append([])
            return
        self.utterances[-1].append(base64.b64decode(event["media"]["payload"]))
        if len(self.utterances) == 1 and len(self.utterances[0]) == self.interrupt_after:
            self.barge_in.set()


def packet_count(speech_samples: int) -> int:
    """Packets of a whole utterance: its exact length at 8000 Hz, round(n / 3), in 160s."""
    line_samples = (speech_samples * LINE_RATE + SPEECH_RATE // 2) // SPEECH_RATE
    return -(-line_samples // PACKET)


async def speak_twice(speech: np.ndarray, pace: bool = True) -> "tuple[FarEnd, Stats]":
    """The first utterance cut off half-way by a barge-in, then a whole second one."""
    stats = Stats()
    barge_in = asyncio.Event()
    far_end = FarEnd(barge_in, interrupt_after=packet_count(speech.size) // 2)
    resampler = velumor.Resampler(SPEECH_RATE, LINE_RATE)
    pacer = Pacer(pace, stats)
    if far_end.interrupt_after == 0:
        barge_in.set()  # the caller speaks before the first packet
    async for packet in pacer.paced(ulaw_packets(resampler, speech, barge_in, stats)):
        await far_end.send(media_message(packet))
    await far_end.send(json.dumps({"event": "clear"}))
    barge_in.clear()
    async for packet in pacer.paced(ulaw_packets(resampler, speech, barge_in, stats)):
        await far_end.send(media_message(packet))
    return far_end, stats


def median_max(values: List[float]) -> "tuple[float, float]":
    return (statistics.median(values), max(values)) if values else (0.0, 0.0)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("speech", help="mono 16-bit WAV file")
    parser.add_argument("--no-pace", action="store_true", help="send each packet as soon as it is ready")
    arguments = parser.parse_args()
    speech, rate = load_speech(arguments.speech)
    far_end, stats = asyncio.run(speak_twice(speech, pace=not arguments.no_pace))

    first, second = far_end.utterances
    line_samples = (speech.size * LINE_RATE + SPEECH_RATE // 2) // SPEECH_RATE
    frame = velumor.design_filter(SPEECH_RATE, LINE_RATE).frame_duration
    costs_us = [cost / 1e3 for cost in stats.costs_ns]
    print(f"speech: {arguments.speech}, {speech.size / SPEECH_RATE:.2f} s at {rate} Hz, "
          f"{speech.size} samples at {SPEECH_RATE} Hz")
    print(f"{SPEECH_RATE} -> {LINE_RATE} Hz, G.711 mu-law, packets of {PACKET} bytes every 20 ms, "
          + ("unpaced" if arguments.no_pace else "paced"))
    print(f"utterance 1: {len(first)} of {packet_count(speech.size)} packets sent, then barge-in: reset")
    print(f"utterance 2: {len(second)} packets for its {line_samples} samples at {LINE_RATE} Hz")
    print("per packet, conversion + encoding: median {:.1f} us, max {:.1f} us".format(*median_max(costs_us))
          + f" over {len(costs_us)} packets")
    print(f"latency: the stream holds back up to {stats.latency} samples "
          f"({stats.latency * 1e3 / LINE_RATE:.2f} ms at {LINE_RATE} Hz) after each 20 ms chunk, "
          f"in frames of {frame * 1e3:.1f} ms; a packet adds {PACKET_SECONDS * 1e3:.0f} ms")
    if not arguments.no_pace:
        print("pacing: sends came after their deadlines by a median {:.0f} us, at most {:.0f} us".format(
            *median_max([late * 1e6 for late in stats.lateness])))


if __name__ == "__main__":
    main()
