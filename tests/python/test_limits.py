"""The ranges the arguments take: the library's limits, exported and enforced."""

import re
from pathlib import Path

import pytest
import velumor
from support import write_lowpass

ROOT = Path(__file__).resolve().parents[2]

CONSTANTS = ["MIN_RATE", "MAX_RATE", "MAX_CHANNELS", "MAX_FRAME_DURATION", "MIN_TAPS", "MAX_TAPS", "MAX_FACTOR",
             "MIN_DESIGN_ATTENUATION_DB"]


def test_the_constants_are_the_headers():
    header = (ROOT / "include" / "velumor_limits.h").read_text(encoding="utf-8")
    defined = dict(re.findall(r"#define VELUMOR_(\w+) (\S+)", header))
    assert sorted(defined) == sorted(CONSTANTS)
    for name in CONSTANTS:
        value = getattr(velumor, name)
        assert value == float(defined[name]) and type(value) is (float if "." in defined[name] else int), name
        assert name in velumor.__all__


# (argument, a call at the limit that converts, one past it that raises
# ValueError naming the limit); file: a coefficient file of 9 entries.
BOUNDS = [
    ("rates",
     lambda file: velumor.Resampler(velumor.MAX_RATE, 500_000, coefficient_file=file, taps=9),
     lambda file: velumor.Resampler(22050, velumor.MAX_RATE + 1), "1000000"),
    ("rates, below",
     lambda file: velumor.Resampler(velumor.MIN_RATE, 2, coefficient_file=file, taps=9, factor=2),
     lambda file: velumor.design_filter(velumor.MIN_RATE - 1, 8000), "1 .. 1000000"),
    ("frame-class rates",
     lambda file: velumor.DownSampler(0.001, velumor.MAX_RATE, 8000, taps=9, coefficient_file=file),
     lambda file: velumor.DownSampler(0.02, velumor.MAX_RATE * 1.5, 8000, taps=9, coefficient_file=file),
     "1000000"),
    ("channels",
     lambda file: velumor.Resampler(22050, 8000, velumor.MAX_CHANNELS, builtin=True),
     lambda file: velumor.Resampler(22050, 8000, velumor.MAX_CHANNELS + 1), "256"),
    ("stream frame_duration",
     lambda file: velumor.Resampler(22050, 8000, builtin=True, frame_duration=velumor.MAX_FRAME_DURATION),
     lambda file: velumor.Resampler(22050, 8000, frame_duration=velumor.MAX_FRAME_DURATION * 1.01), "<= 10"),
    ("frame-class frame_duration",
     lambda file: velumor.DownSampler(velumor.MAX_FRAME_DURATION),
     lambda file: velumor.UpSampler(velumor.MAX_FRAME_DURATION + 0.5), "<= 10"),
    # MIN_TAPS is the least any design may have; the band asks for more.
    ("designed taps", None,
     lambda file: velumor.design_filter(48000, 16000, taps=velumor.MIN_TAPS - 1), "3 .. 1000000"),
    ("file taps",
     lambda file: velumor.DownSampler(0.02, taps=1, coefficient_file=file),
     lambda file: velumor.Resampler(22050, 8000, coefficient_file=file, taps=velumor.MAX_TAPS + 1),
     "1 .. 1000000"),
    ("frame-class taps",
     lambda file: velumor.UpSampler(0.02, factor=8, taps=8, coefficient_file=file),
     lambda file: velumor.UpSampler(0.02, factor=8, taps=velumor.MAX_TAPS + 1, coefficient_file=file),
     "8 .. 1000000"),
    ("factor",
     lambda file: velumor.UpSampler(0.02, 8000, 16000, factor=velumor.MAX_FACTOR, taps=2049, coefficient_file=file),
     lambda file: velumor.UpSampler(0.02, 8000, 16000, factor=velumor.MAX_FACTOR + 1, taps=2051,
                                    coefficient_file=file),
     "1 .. 1024"),
    ("stream factor",
     lambda file: velumor.Resampler(8000, 16000, coefficient_file=file, taps=9, factor=velumor.MAX_FACTOR),
     lambda file: velumor.Resampler(8000, 16000, factor=velumor.MAX_FACTOR + 1), "1 .. 1024"),
    ("design factor", None,
     lambda file: velumor.design_filter(8000, 16000, factor=velumor.MAX_FACTOR + 1), "1 .. 1024"),
]


@pytest.mark.parametrize("argument, at_limit, past_limit, words", BOUNDS, ids=[row[0] for row in BOUNDS])
def test_each_limit_is_taken_and_the_next_value_refused(argument, at_limit, past_limit, words, tmp_path):
    file = write_lowpass(tmp_path / "lp.txt", 9, 0.2)
    if at_limit is not None:
        at_limit(file)
    with pytest.raises(ValueError) as raised:
        past_limit(file)
    assert words in str(raised.value)
