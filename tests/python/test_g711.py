"""G.711 mu-law and A-law against audioop, on every sample and every code.

audioop left Python in 3.13; where it is missing, the comparisons skip with
that reason and the checks that need no reference still run.
"""

import threading
import warnings
from array import array

import numpy as np
import pytest
import velumor

EVERY_SAMPLE = np.arange(-32768, 32768, dtype=np.int16)
EVERY_CODE = bytes(range(256))
LAWS = {
    "ulaw": (velumor.ulaw_encode, velumor.ulaw_decode),
    "alaw": (velumor.alaw_encode, velumor.alaw_decode),
}


@pytest.fixture(scope="module")
def audioop():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        return pytest.importorskip("audioop", reason="audioop is not in this Python (it left in 3.13)")


@pytest.fixture(params=sorted(LAWS))
def law(request):
    """(name, encode, decode)."""
    return (request.param, *LAWS[request.param])


def test_every_sample_encodes_as_audioop(law, audioop):
    name, encode, _ = law
    expected = getattr(audioop, f"lin2{name}")(EVERY_SAMPLE.tobytes(), 2)
    codes = encode(EVERY_SAMPLE)
    assert isinstance(codes, bytes)
    if codes != expected:
        first = next(i for i in range(len(codes)) if codes[i] != expected[i])
        pytest.fail(f"sample {EVERY_SAMPLE[first]}: code {codes[first]:#04x}, audioop {expected[first]:#04x}")
    assert encode(EVERY_SAMPLE.tobytes()) == expected


def test_every_code_decodes_as_audioop(law, audioop):
    name, _, decode = law
    expected = np.frombuffer(getattr(audioop, f"{name}2lin")(EVERY_CODE, 2), dtype=np.int16)
    samples = decode(EVERY_CODE)
    assert samples.dtype == np.int16 and samples.shape == (256,)
    np.testing.assert_array_equal(samples, expected)


def test_decoded_values_survive_a_round_trip(law):
    _, encode, decode = law
    decoded = decode(EVERY_CODE)
    np.testing.assert_array_equal(decode(encode(decoded)), decoded)


def sample_inputs(x: np.ndarray) -> dict:
    """The forms audioop callers and numpy users pass the samples x in."""
    raw = x.tobytes()
    padded = np.zeros(2 * x.size, np.int16)
    padded[::2] = x
    unaligned = bytearray(b"\0" + raw)
    return {
        "bytes": raw,
        "bytearray": bytearray(raw),
        "memoryview of bytes": memoryview(raw),
        "memoryview of format h": memoryview(raw).cast("h"),
        "unaligned memoryview": memoryview(unaligned)[1:],
        "array.array h": array("h", raw),
        "strided numpy": padded[::2],
        "read-only numpy": np.frombuffer(raw, dtype=np.int16),
    }


def code_inputs(codes: bytes) -> dict:
    padded = np.zeros(2 * len(codes), np.uint8)
    padded[::2] = np.frombuffer(codes, np.uint8)
    return {
        "bytes": codes,
        "bytearray": bytearray(codes),
        "memoryview": memoryview(codes),
        "array.array B": array("B", codes),
        "numpy uint8": np.frombuffer(codes, np.uint8),
        "strided numpy": padded[::2],
    }


def test_every_form_of_input_gives_the_same_result(law):
    _, encode, decode = law
    x = EVERY_SAMPLE[::257].copy()  # across the whole range
    codes = encode(x)
    for form, value in sample_inputs(x).items():
        assert encode(value) == codes, form
    for form, value in code_inputs(codes).items():
        np.testing.assert_array_equal(decode(value), decode(codes), err_msg=form)


def test_empty_input(law):
    _, encode, decode = law
    assert encode(b"") == b""
    assert encode(np.zeros(0, np.int16)) == b""
    assert decode(b"").shape == (0,) and decode(b"").dtype == np.int16


@pytest.mark.parametrize(
    "argument, error, message",
    [
        (np.zeros(4, np.float32), TypeError, "dtype float32"),
        (np.zeros(4, np.int32), TypeError, "dtype int32"),
        (np.zeros(4, np.uint8), TypeError, "dtype uint8"),
        (np.zeros(4, np.dtype(">i2") if np.little_endian else np.dtype("<i2")), TypeError, "native byte order"),
        (array("f", [0.0]), TypeError, "buffer format 'f'"),
        ([1, 2, 3], TypeError, "got list"),
        (np.zeros((2, 3), np.int16), ValueError, r"1-D array, got shape \(2, 3\)"),
        (np.zeros((), np.int16), ValueError, r"shape \(\)"),
        (b"\0\0\0", ValueError, "3 bytes is not a whole number"),
    ],
    ids=["float32", "int32", "uint8", "byte-swapped", "array f", "list", "2-D", "0-D", "odd bytes"],
)
def test_encoders_reject_what_is_not_int16_samples(law, argument, error, message):
    _, encode, _ = law
    with pytest.raises(error, match=message):
        encode(argument)


@pytest.mark.parametrize(
    "argument, error, message",
    [
        (np.zeros(4, np.int16), TypeError, "dtype int16"),
        (np.zeros(4, np.int8), TypeError, "dtype int8"),
        (np.zeros((2, 2), np.uint8), ValueError, r"1-D array, got shape \(2, 2\)"),
        ("text", TypeError, "got str"),
    ],
    ids=["int16", "int8", "2-D", "str"],
)
def test_decoders_reject_what_is_not_codes(law, argument, error, message):
    _, _, decode = law
    with pytest.raises(error, match=message):
        decode(argument)


def test_long_buffers_on_two_threads_at_once(law):
    """Long buffers are coded without the GIL; two threads must not disturb each other."""
    _, encode, decode = law
    x = np.tile(EVERY_SAMPLE, 8)
    expected_codes = encode(x)
    expected_samples = decode(expected_codes)
    results = [None, None]

    def work(slot):
        results[slot] = (encode(x), decode(expected_codes))

    threads = [threading.Thread(target=work, args=(slot,)) for slot in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for codes, samples in results:
        assert codes == expected_codes
        np.testing.assert_array_equal(samples, expected_samples)
