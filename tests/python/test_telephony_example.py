"""The asyncio telephony example (examples/python/telephony_asyncio.py), run
unpaced: packets of exactly 160 mu-law bytes, as many as the exact output
length needs, holding the codes of what a stream gives for the whole speech,
the first utterance cut off half-way by the barge-in and the second one,
on the reset stream, whole."""

import asyncio
import importlib.util
import time
import wave
from pathlib import Path

import numpy as np
import pytest
import velumor

from support import speech_like

ROOT = Path(__file__).resolve().parents[2]
PACKET = 160


@pytest.fixture(scope="module")
def example():
    found = importlib.util.spec_from_file_location("telephony_asyncio", ROOT / "examples/python/telephony_asyncio.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def whole_stream(x: np.ndarray, input_rate: int, output_rate: int) -> np.ndarray:
    stream = velumor.Resampler(input_rate, output_rate)
    return np.concatenate([stream.process(x), stream.process(x[:0], last=True)])


def expected_utterances(speech: np.ndarray):
    line = whole_stream(speech, 24000, 8000)
    assert line.size == (speech.size + 1) // 3  # round(n / 3), halves up
    whole = -(-line.size // PACKET)
    codes = velumor.ulaw_encode(line).ljust(whole * PACKET, b"\xff")  # the last packet padded with silence
    packets = [codes[k * PACKET : (k + 1) * PACKET] for k in range(whole)]
    return packets[: whole // 2], packets, line


@pytest.mark.parametrize(
    "samples",
    [24000, 24000 + 1237, 301],
    ids=["fifty-packets", "part-packet", "under-one-packet"],
)
def test_packets_hold_the_coded_stream_output(example, samples):
    speech = speech_like(samples)
    far_end, stats = asyncio.run(example.speak_twice(speech, pace=False))
    first, second = far_end.utterances
    expected_first, expected_second, line = expected_utterances(speech)

    assert all(len(packet) == PACKET for packet in first + second)
    assert len(first) == len(expected_first) and len(second) == -(-line.size // PACKET)
    assert first == expected_first
    assert second == expected_second
    # What the far end plays: the stream's output through the codec, then silence.
    played = velumor.ulaw_decode(b"".join(second))
    np.testing.assert_array_equal(played[: line.size], velumor.ulaw_decode(velumor.ulaw_encode(line)))
    assert not played[line.size :].any()
    assert len(stats.costs_ns) == len(first) + len(second)


def test_bundled_speech_is_brought_to_24000_hz_first(example):
    path = ROOT / "samples/speech-22050.wav"
    with wave.open(str(path), "rb") as file:
        original = np.frombuffer(file.readframes(file.getnframes()), "<i2").astype(np.int16)
    speech, rate = example.load_speech(path)
    assert rate == 22050
    np.testing.assert_array_equal(speech, whole_stream(original, 22050, 24000))
    far_end, _ = asyncio.run(example.speak_twice(speech, pace=False))
    expected_first, expected_second, _ = expected_utterances(speech)
    assert far_end.utterances == [expected_first, expected_second]


def test_paced_packets_keep_to_20_ms_deadlines(example):
    # Six packets of the second utterance and three of the first: the sends
    # are 20 ms apart on the clock, so the run takes at least eight steps.
    speech = speech_like(3 * 6 * PACKET)
    start = time.monotonic()
    far_end, _ = asyncio.run(example.speak_twice(speech, pace=True))
    elapsed = time.monotonic() - start
    sent = sum(len(packets) for packets in far_end.utterances)
    assert sent == 9
    assert elapsed >= (sent - 1) * 0.020 - 0.001
