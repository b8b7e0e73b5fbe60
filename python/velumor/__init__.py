"""Velumor: bit-exact sampling-rate conversion of 16-bit PCM for numpy.

Frame by frame, bit for bit as the C++ library converts:
    DownSampler, UpSampler
Streams of any chunk size and whole arrays (the stream library):
    Resampler, resample
The conversion a stream designs for a rate pair, and its figures:
    design_filter, FilterDesign
G.711 mu-law and A-law, byte for byte as audioop gave them:
    ulaw_encode, ulaw_decode, alaw_encode, alaw_decode
Errors the libraries report: Error (a RuntimeError).
The ranges every argument takes:
    MIN_RATE, MAX_RATE, MAX_CHANNELS, MAX_FRAME_DURATION, MIN_TAPS, MAX_TAPS,
    MAX_FACTOR, MIN_DESIGN_ATTENUATION_DB
"""

from ._velumor import (
    MAX_CHANNELS,
    MAX_FACTOR,
    MAX_FRAME_DURATION,
    MAX_RATE,
    MAX_TAPS,
    MIN_DESIGN_ATTENUATION_DB,
    MIN_RATE,
    MIN_TAPS,
    DownSampler,
    Error,
    FilterDesign,
    Resampler,
    UpSampler,
    __version__,
    alaw_decode,
    alaw_encode,
    design_filter,
    resample,
    ulaw_decode,
    ulaw_encode,
)

__all__ = [
    "MAX_CHANNELS",
    "MAX_FACTOR",
    "MAX_FRAME_DURATION",
    "MAX_RATE",
    "MAX_TAPS",
    "MIN_DESIGN_ATTENUATION_DB",
    "MIN_RATE",
    "MIN_TAPS",
    "DownSampler",
    "Error",
    "FilterDesign",
    "Resampler",
    "UpSampler",
    "__version__",
    "alaw_decode",
    "alaw_encode",
    "design_filter",
    "resample",
    "ulaw_decode",
    "ulaw_encode",
]
