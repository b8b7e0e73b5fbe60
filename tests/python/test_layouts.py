"""Arrays in the wrong layout: the message names the layout taken and, for an
array that looks transposed (or one channel in two dimensions), what mends it."""

import numpy as np
import pytest
import velumor
from support import speech_like


def samples(shape):
    return speech_like(int(np.prod(shape)), seed=len(shape)).reshape(shape)


# (entry, call, shape given, words the message holds, hint to transpose)
LAYOUTS = [
    ("resample, stereo channels-first", lambda x: velumor.resample(x, 22050, 8000), (2, 1000),
     "(n,) or (n, channels)", "x.T"),
    ("resample, more channels than the limit", lambda x: velumor.resample(x, 22050, 8000), (300, 1000),
     "1 .. 256 channels", None),
    ("Resampler.process, stereo channels-first", lambda x: velumor.Resampler(22050, 8000, 2).process(x),
     (2, 1000), "(n, 2), i.e. (n, channels)", "chunk.T"),
    ("Resampler.process, mono as one row", lambda x: velumor.Resampler(8000, 22050).process(x, last=True),
     (1, 1000), "(n,) or (n, 1)", "chunk.T"),
    ("Resampler.process, another channel count", lambda x: velumor.Resampler(22050, 8000, 2).process(x),
     (3, 1000), "(n, 2)", None),
    ("DownSampler.convert, frames in columns", lambda x: velumor.DownSampler(0.02).convert(x),
     (441, 3), "(441,) or (n, 441)", "frames.T"),
    ("ulaw_encode, one channel as a column", lambda x: velumor.ulaw_encode(x), (1000, 1), "1-D array",
     "samples.ravel()"),
    ("alaw_encode, stereo", lambda x: velumor.alaw_encode(x), (1000, 2), "1-D array", None),
    ("UpSampler.convert, one frame too short", lambda x: velumor.UpSampler(0.02).convert(x),
     (2, 159), "(160,) or (n, 160)", None),
]


@pytest.mark.parametrize("entry, call, shape, words, hint", LAYOUTS, ids=[row[0] for row in LAYOUTS])
def test_a_wrong_layout_is_named_and_the_mending_call_suggested(entry, call, shape, words, hint):
    x = samples(shape)
    with pytest.raises(ValueError) as raised:
        call(x)
    message = str(raised.value)
    assert words in message and str(shape) in message, message
    if hint is None:
        assert "pass " not in message, message
    else:
        assert f"pass {hint}" in message, message
        # What the hint says works, and gives the result of the same samples laid out right.
        mended = x.T if hint.endswith(".T") else x.ravel()
        assert np.array_equal(call(mended), call(np.ascontiguousarray(mended)))


def test_the_layout_taken_is_samples_along_the_first_axis():
    x = samples((4000, 2))
    both = velumor.resample(x, 22050, 8000)
    assert both.shape == (len(velumor.resample(x[:, 0].copy(), 22050, 8000)), 2)
    # A (channels, n) array with n at most 256 is a valid layout too: it
    # converts as n channels (no guess overrides the layout).
    assert velumor.resample(x[:100].T.copy(), 22050, 8000).shape[1] == 100
