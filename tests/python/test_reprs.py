"""What the objects show of themselves at the prompt."""

import numpy as np
import pytest
import velumor
from support import write_lowpass


def finished(stream):
    stream.process(np.zeros(100, np.int16), last=True)
    return stream


def midway(stream):
    stream.process(np.zeros(1000, np.int16))
    return stream


# (make(file) -> object, its repr); file: "lp.txt" in the test's directory, 9 entries.
REPRS = [
    (lambda file: velumor.DownSampler(0.02),
     "<velumor.DownSampler 22050 -> 8000 Hz, built-in filter of 35 taps, 0.02 s frames: 441 -> 160 samples>"),
    (lambda file: velumor.DownSampler(0.01, 48000, 16000, taps=9, coefficient_file=file),
     "<velumor.DownSampler 48000 -> 16000 Hz, 9 taps from 'lp.txt', 0.01 s frames: 480 -> 160 samples>"),
    (lambda file: velumor.UpSampler(0.02),
     "<velumor.UpSampler 8000 -> 22050 Hz, built-in filter of 145 taps, factor 8, delay 9 input samples, "
     "0.02 s frames: 160 -> 441 samples>"),
    (lambda file: velumor.UpSampler(0.02, 16000, 32000, factor=4, taps=9, coefficient_file=file),
     "<velumor.UpSampler 16000 -> 32000 Hz, 9 taps from 'lp.txt', factor 4, delay 1 input sample, "
     "0.02 s frames: 320 -> 640 samples>"),
    (lambda file: velumor.Resampler(22050, 8000, 2),
     "<velumor.Resampler 22050 -> 8000 Hz, 2 channels, designed filter of 18881 taps on a 160x grid, "
     "latency 0 samples>"),
    (lambda file: midway(velumor.Resampler(8000, 22050, builtin=True)),
     "<velumor.Resampler 8000 -> 22050 Hz, 1 channel, built-in filter, latency 110 samples>"),
    (lambda file: finished(velumor.Resampler(8000, 22050, builtin=True)),
     "<velumor.Resampler 8000 -> 22050 Hz, 1 channel, built-in filter, latency 0 samples, finished>"),
    (lambda file: velumor.Resampler(16000, 8000, coefficient_file=file, taps=9),
     "<velumor.Resampler 16000 -> 8000 Hz, 1 channel, 9 taps from 'lp.txt', latency 0 samples>"),
    (lambda file: velumor.Resampler(8000, 16000, coefficient_file=file, taps=9, factor=2),
     "<velumor.Resampler 8000 -> 16000 Hz, 1 channel, 9 taps from 'lp.txt' on a 2x grid, latency 0 samples>"),
]


@pytest.mark.parametrize("make, shown", REPRS, ids=[shown.split(",")[0][1:] for _, shown in REPRS])
def test_converters_show_rates_filter_and_state(make, shown, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    write_lowpass(tmp_path / "lp.txt", 9, 0.2)
    assert repr(make("lp.txt")) == shown


def test_a_reset_stream_no_longer_shows_finished():
    stream = finished(velumor.Resampler(22050, 8000, builtin=True))
    stream.reset()
    assert repr(stream).endswith("built-in filter, latency 0 samples>")


def test_a_stream_shows_the_design_the_library_chose_or_was_given():
    chosen = velumor.design_filter(48000, 16000)
    assert f"designed filter of {chosen.taps} taps on a {chosen.factor}x grid" in repr(velumor.Resampler(48000, 16000))
    given = velumor.design_filter(48000, 16000, factor=2 * chosen.factor)
    stream = velumor.Resampler(48000, 16000, factor=given.factor)
    assert f"of {given.taps} taps on a {given.factor}x grid" in repr(stream)
