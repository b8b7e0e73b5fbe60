"""Resampler and resample: the stream library from numpy."""

import subprocess
import threading

import numpy as np
import pytest
import soundfile
import velumor
from support import speech_like, write_lowpass

# (input_rate, output_rate, builtin): designed conversions both ways, one
# with an inexact step, and the built-in filters both ways.
STREAMS = [
    (22050, 8000, False), (8000, 22050, False), (48000, 16000, False), (16000, 48000, False), (44100, 48000, False),
    (22050, 8000, True), (8000, 22050, True),
]


def exact_length(n, input_rate, output_rate):
    return (2 * n * output_rate + input_rate) // (2 * input_rate)


def stereo(n, seed):
    return np.stack([speech_like(n, seed), speech_like(n, seed + 1)[::-1]], axis=1)


@pytest.mark.parametrize("input_rate, output_rate, builtin", STREAMS)
def test_any_chunking_gives_the_whole_array_result(input_rate, output_rate, builtin):
    rng = np.random.default_rng(input_rate + output_rate)
    x = stereo(input_rate // 2 + 17, seed=3)
    want = velumor.resample(x, input_rate, output_rate, builtin=builtin)
    assert want.shape == (exact_length(len(x), input_rate, output_rate), 2)
    for trial in range(4):
        stream = velumor.Resampler(input_rate, output_rate, channels=2, builtin=builtin)
        pieces, start = [], 0
        while True:
            size = int(rng.choice([0, 1, 7, 160, 441, 1000, 4096]))
            # The last chunk: the final slice on odd trials, an empty one on even.
            last = start + size >= len(x) and trial % 2 == 1
            pieces.append(stream.process(x[start : start + size], last=last))
            start += size
            if last:
                break
            if start >= len(x):
                pieces.append(stream.process(x[:0], last=True))
                break
        np.testing.assert_array_equal(np.concatenate(pieces), want, err_msg=f"trial {trial}")


@pytest.mark.parametrize("input_rate, output_rate, builtin", STREAMS)
def test_channels_are_independent_mono_streams(input_rate, output_rate, builtin):
    x = stereo(4000, seed=5)
    both = velumor.resample(x, input_rate, output_rate, builtin=builtin)
    for c in range(2):
        mono = velumor.resample(np.ascontiguousarray(x[:, c]), input_rate, output_rate, builtin=builtin)
        np.testing.assert_array_equal(both[:, c], mono)
    # A (n, 1) array stays two-dimensional.
    assert velumor.resample(x[:, :1], input_rate, output_rate, builtin=builtin).shape == (len(both), 1)


def test_builtin_streams_are_the_frame_classes_primed_padded_and_trimmed():
    x = speech_like(5000, seed=9)
    # 22050 -> 8000 Hz: the downsampler's frames end to end, the last one
    # padded with silence.
    padded = np.concatenate([x, np.zeros(-len(x) % 441, np.int16)])
    frames = velumor.DownSampler(0.02).convert(padded.reshape(-1, 441)).ravel()
    np.testing.assert_array_equal(velumor.resample(x, 22050, 8000, builtin=True), frames[: exact_length(len(x), 22050, 8000)])
    # 8000 -> 22050 Hz: the upsampler's after 151 samples of silence, its
    # first frame (441 outputs) dropped: 160 input samples of delay in all.
    primed = np.concatenate([np.zeros(151, np.int16), x])
    primed = np.concatenate([primed, np.zeros(-len(primed) % 160 + 2 * 160, np.int16)])
    frames = velumor.UpSampler(0.02).convert(primed.reshape(-1, 160)).ravel()
    np.testing.assert_array_equal(
        velumor.resample(x, 8000, 22050, builtin=True), frames[441 : 441 + exact_length(len(x), 8000, 22050)]
    )


@pytest.mark.parametrize("input_rate, output_rate", [(22050, 8000), (8000, 22050)])
def test_the_default_is_the_designed_conversion_not_the_frame_classes(input_rate, output_rate):
    # A tone at 0.37 of the output's band, which the built-in filters pass
    # with a loss and components the designed conversion does not leave.
    t = np.arange(input_rate) / input_rate
    x = np.round(16384 * np.sin(2 * np.pi * 0.37 * min(input_rate, output_rate) / 2 * t)).astype(np.int16)
    designed = velumor.resample(x, input_rate, output_rate)
    builtin = velumor.resample(x, input_rate, output_rate, builtin=True)
    assert len(designed) == len(builtin)
    assert not np.array_equal(designed, builtin)
    np.testing.assert_array_equal(designed, velumor.resample(x, input_rate, output_rate, builtin=False))


@pytest.mark.parametrize("builtin", [False, True])
def test_latency_and_the_end_of_a_stream(builtin):
    stream = velumor.Resampler(8000, 22050, builtin=builtin)
    given = len(stream.process(speech_like(1000)))
    assert abs(given + stream.latency - 1000 * 22050 / 8000) <= 1
    held = stream.latency
    rest = stream.process(np.zeros(0, np.int16), last=True)
    assert len(rest) == held
    assert given + len(rest) == exact_length(1000, 8000, 22050)
    with pytest.raises(velumor.Error):
        stream.process(speech_like(10))
    assert issubclass(velumor.Error, RuntimeError)


@pytest.mark.parametrize("builtin", [False, True])
@pytest.mark.parametrize("finished", [False, True])
def test_reset_gives_a_new_streams_output(builtin, finished):
    before, after = speech_like(3000, 5), speech_like(4000, 6)
    want = velumor.resample(after, 22050, 8000, builtin=builtin)
    r = velumor.Resampler(22050, 8000, builtin=builtin)
    r.process(before, last=finished)
    r.reset()
    got = np.concatenate([r.process(after[:1234]), r.process(after[1234:], last=True)])
    np.testing.assert_array_equal(got, want)


def test_offset_is_zero_but_for_an_odd_g_file_going_up(tmp_path):
    assert velumor.Resampler(8000, 22050).offset == 0.0
    assert velumor.Resampler(8000, 22050, builtin=True).offset == 0.0
    assert velumor.Resampler(22050, 8000, builtin=True).offset == 0.0
    # 137 taps at factor 8: G = 17, a delay of 8.5 input samples, 23.428125
    # output samples, of which 23 are taken out.
    path = write_lowpass(tmp_path / "interp.txt", 137, 0.06, gain=8)
    odd = velumor.Resampler(8000, 22050, coefficient_file=path, taps=137, factor=8)
    assert odd.offset == pytest.approx(0.428125)
    even = velumor.Resampler(8000, 22050, coefficient_file=path, taps=129, factor=8)
    assert even.offset == 0.0


@pytest.mark.parametrize(
    "input_rate, output_rate, channels, builtin",
    [(22050, 8000, 1, False), (8000, 22050, 2, False), (48000, 16000, 2, False), (22050, 8000, 2, True), (8000, 22050, 1, True)],
)
def test_resample_matches_the_velumor_tool(input_rate, output_rate, channels, builtin, tmp_path, velumor_tool):
    x = stereo(input_rate * 2 + 5, seed=7)[:, :channels]
    source = tmp_path / "in.wav"
    target = tmp_path / "out.wav"
    soundfile.write(source, x, input_rate, subtype="PCM_16")
    options = ["--builtin"] if builtin else []
    subprocess.run(
        [velumor_tool, "convert", source, target, "--rate", str(output_rate), "--quiet", *options], check=True
    )
    want, rate = soundfile.read(target, dtype="int16", always_2d=True)
    assert rate == output_rate
    got = velumor.resample(x if channels > 1 else x[:, 0], input_rate, output_rate, builtin=builtin)
    np.testing.assert_array_equal(got.reshape(want.shape), want)


def test_float_input_is_scaled_rounded_and_clipped():
    x = speech_like(5000)
    want = velumor.resample(x, 22050, 8000)
    for dtype in (np.float32, np.float64):
        got = velumor.resample(x.astype(dtype) / 32768, 22050, 8000)
        assert got.dtype == dtype
        np.testing.assert_array_equal(got * 32768, want)
    # Past full scale clips, NaN is silence, halves round to even.
    special = np.array([1.5, -2.0, 32767.5 / 32768, 0.5 / 32768, 1.5 / 32768, -0.7 / 32768, np.nan] * 100)
    as_int = np.array([32767, -32768, 32767, 0, 2, -1, 0] * 100, np.int16)
    np.testing.assert_array_equal(
        velumor.resample(special, 8000, 22050) * 32768, velumor.resample(as_int, 8000, 22050)
    )
    stream = velumor.Resampler(8000, 22050)
    chunked = np.concatenate([stream.process(special[:333].astype(np.float32)), stream.process(special[333:].astype(np.float32), last=True)])
    np.testing.assert_array_equal(chunked * 32768, velumor.resample(as_int, 8000, 22050))


@pytest.mark.parametrize("builtin", [False, True])
def test_other_buffers_and_options(builtin):
    x = speech_like(3000)
    want = velumor.resample(x, 22050, 8000, builtin=builtin)
    np.testing.assert_array_equal(velumor.resample(x.tobytes(), 22050, 8000, builtin=builtin), want)
    strided = x[::-1].copy()[::-1]  # copied
    np.testing.assert_array_equal(velumor.resample(strided, 22050, 8000, builtin=builtin), want)
    np.testing.assert_array_equal(velumor.resample(x, 22050.0, 8000.0, builtin=builtin), want)
    np.testing.assert_array_equal(velumor.resample(x, 22050, 8000, builtin=np.bool_(builtin)), want)
    # Another frame duration changes the frame edges, not the length.
    assert len(velumor.resample(x, 22050, 8000, builtin=builtin, frame_duration=0.04)) == len(want)


def test_a_coefficient_file_going_down_runs_as_the_downsampler_without_a_factor(tmp_path):
    # Without a factor, at the input rate: what DownSampler gives with the
    # file, frame after frame (its frames here are 20 ms: 960 -> 320 samples).
    path = write_lowpass(tmp_path / "lp.txt", 61, 0.15)
    x = speech_like(960 * 7)
    frames = velumor.DownSampler(0.02, 48000, 16000, taps=61, coefficient_file=path).convert(x.reshape(-1, 960))
    got = velumor.resample(x, 48000, 16000, coefficient_file=path, taps=61, frame_duration=0.02)
    np.testing.assert_array_equal(got, frames.ravel())


def test_two_threads_on_two_streams_give_the_single_thread_output():
    x = stereo(22050 * 4, seed=11)
    want = velumor.resample(x, 22050, 8000)
    results = [None, None]

    def run(slot):
        stream = velumor.Resampler(22050, 8000, channels=2)
        pieces = [stream.process(x[i : i + 441]) for i in range(0, len(x), 441)]
        results[slot] = np.concatenate(pieces + [stream.process(x[:0], last=True)])

    threads = [threading.Thread(target=run, args=(slot,)) for slot in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for result in results:
        np.testing.assert_array_equal(result, want)


# (call, exception, words of the message)
ERRORS = [
    (lambda: velumor.Resampler(22050, 22050), ValueError, ""),
    (lambda: velumor.Resampler(0, 8000), ValueError, "input_rate"),
    (lambda: velumor.Resampler(22050, 2_000_000), ValueError, "output_rate"),
    (lambda: velumor.Resampler(22050.5, 8000), ValueError, "whole number"),
    (lambda: velumor.Resampler("22050", 8000), TypeError, "input_rate"),
    (lambda: velumor.Resampler(22050, 8000, channels=0), ValueError, "channels"),
    (lambda: velumor.Resampler(22050, 8000, channels=257), ValueError, "channels"),
    (lambda: velumor.Resampler(22050, 8000, frame_duration=0.0123), ValueError, ""),
    (lambda: velumor.Resampler(22050, 8000, frame_duration=-1), ValueError, "frame_duration"),
    (lambda: velumor.Resampler(22050, 8000, taps=0), ValueError, "taps"),
    # Taps no design can have: even, not L * G + 1 for the factor, too few.
    (lambda: velumor.Resampler(22050, 8000, taps=18880), ValueError, "taps 18880"),
    (lambda: velumor.Resampler(22050, 8000, taps=18881, factor=161), ValueError, "factor 161"),
    (lambda: velumor.Resampler(22050, 8000, taps=5), ValueError, "too few"),
    (lambda: velumor.Resampler(22050, 8000, coefficient_file="lp.txt"), TypeError, "needs taps"),
    (lambda: velumor.Resampler(22050, 8000, coefficient_file="missing.txt", taps=9), FileNotFoundError, "missing.txt"),
    (lambda: velumor.Resampler(8000, 22050, coefficient_file="lp.txt", taps=9), ValueError, "factor"),
    (lambda: velumor.Resampler(48000, 16000, builtin=True), ValueError, "22050 -> 8000 Hz and 8000 -> 22050 Hz only"),
    (lambda: velumor.resample(np.zeros(9, np.int16), 16000, 8000, builtin=True), ValueError, "only"),
    (lambda: velumor.Resampler(22050, 8000, builtin=True, taps=35), ValueError, "taps"),
    (lambda: velumor.Resampler(8000, 22050, builtin=True, factor=8), ValueError, "factor"),
    (lambda: velumor.Resampler(22050, 8000, builtin=1), TypeError, "builtin"),
    (lambda: velumor.resample(np.zeros(9, np.int16), 22050, 8000, builtin="yes"), TypeError, "builtin"),
    (lambda: velumor.Resampler(22050, 8000).process(np.zeros(10, np.int32)), TypeError, "int32"),
    (lambda: velumor.Resampler(22050, 8000).process(np.zeros((10, 2), np.int16)), ValueError, "(n,) or (n, 1)"),
    (lambda: velumor.Resampler(22050, 8000, 2).process(np.zeros(10, np.int16)), ValueError, "(n, 2)"),
    (lambda: velumor.Resampler(22050, 8000, 2).process(bytes(6)), ValueError, "2-channel"),
    (lambda: velumor.resample(np.zeros((4, 2, 2), np.int16), 22050, 8000), ValueError, "(n,) or (n, channels)"),
    (lambda: velumor.resample(np.zeros((4, 0), np.int16), 22050, 8000), ValueError, ""),
    (lambda: velumor.resample(np.zeros(10, np.complex64), 22050, 8000), TypeError, "complex64"),
]


@pytest.mark.parametrize("call, error, words", ERRORS, ids=[f"{e.__name__}-{i}" for i, (_, e, _) in enumerate(ERRORS)])
def test_wrong_arguments_raise_what_describes_them(call, error, words, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    write_lowpass(tmp_path / "lp.txt", 9, 0.2)
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)
