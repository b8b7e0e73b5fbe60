"""design_filter: the conversion a stream designs, its coefficients and whether its figures hold.

The design rule may change; these tests check what every design must be
(its documented shape, the tool's output, the stream it stands for) and that
the figures it reports are what the conversion does to tones.
"""

import subprocess

import numpy as np
import pytest
import velumor
from support import speech_like

PAIRS = [(22050, 8000), (8000, 22050), (48000, 16000), (16000, 48000), (44100, 48000), (48000, 44100)]
TONE_AMPLITUDE = 16384  # -6 dBFS, as the figures are measured


def tone(hz, rate, seconds=2.0):
    t = np.arange(int(rate * seconds)) / rate
    return np.round(TONE_AMPLITUDE * np.sin(2 * np.pi * hz * t)).astype(np.int16)


def middle(y):
    """The output away from both ends, where the conversion is steady."""
    return y[len(y) // 4 : 3 * len(y) // 4].astype(np.float64)


def level_db(y, hz, rate):
    """Level of the component at hz, fitted by least squares, in dB relative to TONE_AMPLITUDE."""
    y = middle(y)
    t = np.arange(len(y)) / rate
    basis = np.stack([np.sin(2 * np.pi * hz * t), np.cos(2 * np.pi * hz * t)], axis=1)
    fit, *_ = np.linalg.lstsq(basis, y, rcond=None)
    return 20 * np.log10(max(np.hypot(*fit), 1e-9) / TONE_AMPLITUDE)


def worst_other_component_db(y, hz, rate):
    """The strongest spectral line other than the tone (and DC), relative to it.

    A Kaiser window of beta 20 keeps its own leakage near -150 dB, far below
    what is measured; 8 bins either side of the tone are its main lobe.
    """
    y = middle(y)
    spectrum = np.abs(np.fft.rfft(y * np.kaiser(len(y), 20)))
    bins = np.fft.rfftfreq(len(y), 1 / rate)
    lobe = 8 * rate / len(y)
    near_tone = np.abs(bins - hz) <= lobe
    others = spectrum[~near_tone & (bins > lobe)]
    return 20 * np.log10(others.max() / spectrum[near_tone].max())


@pytest.mark.parametrize("input_rate, output_rate", PAIRS)
def test_a_design_has_the_documented_shape(input_rate, output_rate):
    d = velumor.design_filter(input_rate, output_rate)
    assert (d.input_rate, d.output_rate) == (input_rate, output_rate)
    assert d.coefficients.dtype == np.float32
    assert d.coefficients.shape == (d.taps,)
    assert not d.coefficients.flags.writeable
    g, rest = divmod(d.taps - 1, d.factor)
    assert rest == 0 and g % 2 == 0 and g > 0, f"taps {d.taps} is not factor {d.factor} * G + 1 with G even"
    assert d.filter_rate == input_rate * d.factor
    low_nyquist = min(input_rate, output_rate) / 2
    assert 0 < d.passband_edge_hz < d.cutoff_hz < d.stopband_edge_hz
    assert d.passband_edge_hz < low_nyquist < d.stopband_edge_hz
    assert d.kaiser_beta > 0 and d.frame_duration > 0 and d.passband_deviation_db >= 0
    assert d.worst_component_db < 0
    assert repr(d).startswith(f"velumor.FilterDesign(input_rate={input_rate}, output_rate={output_rate}, "
                              f"taps={d.taps}, factor={d.factor}, ")
    assert "worst_component_db=" in repr(d)


def test_22050_to_8000_hz_leaves_every_other_component_90_db_down():
    assert velumor.design_filter(22050, 8000).worst_component_db <= -90


@pytest.mark.parametrize("input_rate, output_rate", PAIRS)
def test_the_figures_hold_for_tones_through_the_stream(input_rate, output_rate):
    d = velumor.design_filter(input_rate, output_rate)
    # Tones across the passband keep their level and bring nothing else
    # above the worst component reported (1 dB for the measurement's own
    # error). None is a simple fraction of a rate: the 16-bit store's
    # truncation errors of such a tone repeat and gather into a few lines.
    for fraction in (0.1013, 0.3719, 0.7531, 0.9987):
        hz = fraction * d.passband_edge_hz
        x = tone(hz, input_rate)
        y = velumor.resample(x, input_rate, output_rate)
        change = level_db(y, hz, output_rate) - level_db(x, hz, input_rate)
        assert abs(change) <= d.passband_deviation_db + 0.01, f"{hz:.0f} Hz: {change:+.4f} dB"
        other = worst_other_component_db(y, hz, output_rate)
        assert other <= d.worst_component_db + 1, f"{hz:.0f} Hz: a component at {other:.1f} dB"
    # Going down, a tone past the stopband edge leaves its alias no higher.
    if d.stopband_edge_hz < input_rate / 2:
        hz = (d.stopband_edge_hz + input_rate / 2) / 2
        alias = abs(hz - round(hz / output_rate) * output_rate)
        y = velumor.resample(tone(hz, input_rate), input_rate, output_rate)
        assert level_db(y, alias, output_rate) <= d.worst_component_db + 1


@pytest.mark.parametrize("input_rate, output_rate", [(22050, 8000), (8000, 22050)])
def test_the_builtin_filters_fall_far_short_of_the_design(input_rate, output_rate):
    # What builtin=True trades for its speed: at the passband edge the
    # frame classes leave components tens of dB above the designed figure.
    d = velumor.design_filter(input_rate, output_rate)
    hz = d.passband_edge_hz
    y = velumor.resample(tone(hz, input_rate), input_rate, output_rate, builtin=True)
    assert worst_other_component_db(y, hz, output_rate) > d.worst_component_db + 40


@pytest.mark.parametrize("input_rate, output_rate", [(48000, 16000), (16000, 48000), (22050, 8000)])
def test_the_coefficient_file_runs_the_designed_stream(input_rate, output_rate, tmp_path):
    # Written to a file and read back with the design's taps, factor and
    # frame duration: the default stream, bit for bit (factor 1 included,
    # where the file's L * G + 1 entries must still give G, not G + 1).
    path = tmp_path / "design.txt"
    d = velumor.design_filter(input_rate, output_rate, path=path)
    np.testing.assert_array_equal(np.loadtxt(path)[:, 1].astype(np.float32), d.coefficients)
    x = speech_like(input_rate // 5)
    from_file = velumor.resample(x, input_rate, output_rate, coefficient_file=path, taps=d.taps, factor=d.factor,
                                 frame_duration=d.frame_duration)
    np.testing.assert_array_equal(from_file, velumor.resample(x, input_rate, output_rate))


@pytest.mark.parametrize("input_rate, output_rate", [(48000, 16000), (16000, 48000), (22050, 8000)])
def test_given_taps_and_factor_are_kept_and_match_the_velumor_tool(input_rate, output_rate, tmp_path, velumor_tool):
    chosen = velumor.design_filter(input_rate, output_rate)
    designs = {
        "chosen": ([], {}),
        "longer": (["--taps", str(chosen.taps + 2 * chosen.factor), "--factor", str(chosen.factor)],
                   {"taps": chosen.taps + 2 * chosen.factor, "factor": chosen.factor}),
        "finer grid": (["--factor", str(2 * chosen.factor)], {"factor": 2 * chosen.factor}),
    }
    for name, (options, keywords) in designs.items():
        target = tmp_path / f"{name}.txt"
        subprocess.run(
            [velumor_tool, "design", "--from", str(input_rate), "--to", str(output_rate), "--out", target, *options],
            check=True, capture_output=True,
        )
        want = np.loadtxt(target, dtype=np.float64)[:, 1].astype(np.float32)
        d = velumor.design_filter(input_rate, output_rate, **keywords)
        assert d.taps == keywords.get("taps", d.taps) and d.factor == keywords.get("factor", d.factor), name
        np.testing.assert_array_equal(d.coefficients, want, err_msg=name)


# (call, exception, words of the message)
ERRORS = [
    (lambda: velumor.design_filter(16000, 16000), ValueError, "16000"),
    (lambda: velumor.design_filter(0, 16000), ValueError, "input_rate"),
    (lambda: velumor.design_filter(48000, 16000.5), ValueError, "output_rate"),
    (lambda: velumor.design_filter(48000, 16000, taps=0), ValueError, "taps"),
    (lambda: velumor.design_filter(48000, 16000, taps=130), ValueError, "an odd count"),
    (lambda: velumor.design_filter(22050, 8000, taps=1601, factor=160), ValueError, "too few"),
    # Rates in range that no filter serves: the library's refusal, not an argument's.
    (lambda: velumor.design_filter(1, 1_000_000), velumor.Error, "no frame"),
    (lambda: velumor.design_filter(48000, 16000, factor=0), ValueError, "factor"),
    (lambda: velumor.design_filter(48000, 16000, factor=2000), ValueError, "factor"),
    (lambda: velumor.design_filter(48000, 16000, taps=1.5), TypeError, "taps"),
    (lambda: velumor.design_filter(48000, 16000, path=3), TypeError, "path"),
    (lambda: velumor.design_filter(48000, 16000, path="no/such/dir/lp.txt"), FileNotFoundError, "lp.txt"),
    (lambda: velumor.FilterDesign(), TypeError, ""),
]


@pytest.mark.parametrize("call, error, words", ERRORS, ids=[f"{e.__name__}-{i}" for i, (_, e, _) in enumerate(ERRORS)])
def test_wrong_arguments_raise_what_describes_them(call, error, words, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)
