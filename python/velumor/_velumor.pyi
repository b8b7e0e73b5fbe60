"""Type stubs of the extension module velumor._velumor."""

import os
from typing import Optional, TypeVar, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str

# The ranges every argument takes (<velumor_limits.h>).
MIN_RATE: int
MAX_RATE: int
MAX_CHANNELS: int
MAX_FRAME_DURATION: float
MIN_TAPS: int
MAX_TAPS: int
MAX_FACTOR: int
MIN_DESIGN_ATTENUATION_DB: float

# Anything that exports an int16 buffer: numpy arrays, bytes, bytearray,
# memoryview of format "h", array.array("h").
_Int16Buffer = Union[npt.NDArray[np.int16], bytes, bytearray, memoryview]
_PathArgument = Union[str, bytes, os.PathLike]
# A writable one, for out=.
_Int16Output = Union[npt.NDArray[np.int16], bytearray, memoryview]
_Samples = TypeVar("_Samples", npt.NDArray[np.int16], npt.NDArray[np.float32], npt.NDArray[np.float64])

class Error(RuntimeError):
    """An error the libraries report that no built-in exception describes."""

class DownSampler:
    """Frame-by-frame downsampler, bit-exact (CDownSampler); one stream, one thread at a time."""

    @overload
    def __init__(self, frame_duration: float) -> None: ...
    @overload
    def __init__(
        self,
        frame_duration: float,
        input_rate: Optional[float] = None,
        output_rate: Optional[float] = None,
        taps: Optional[int] = None,
        coefficient_file: Optional[_PathArgument] = None,
    ) -> None: ...
    def convert(self, frames: _Int16Buffer, *, out: Optional[_Int16Output] = None) -> npt.NDArray[np.int16]:
        """(input_length,) -> (output_length,), or (n, input_length) -> (n, output_length); int16."""
    @property
    def input_length(self) -> int:
        """Input samples per frame."""
    @property
    def output_length(self) -> int:
        """Output samples per frame."""
    @property
    def frame_duration(self) -> float:
        """Seconds per frame."""
    @property
    def input_rate(self) -> float:
        """Input rate, Hz."""
    @property
    def output_rate(self) -> float:
        """Output rate, Hz."""
    @property
    def taps(self) -> int:
        """Filter coefficients in use."""

class UpSampler:
    """Frame-by-frame upsampler, bit-exact (CUpSampler); one stream, one thread at a time."""

    @overload
    def __init__(self, frame_duration: float) -> None: ...
    @overload
    def __init__(
        self,
        frame_duration: float,
        input_rate: Optional[float] = None,
        output_rate: Optional[float] = None,
        factor: Optional[int] = None,
        taps: Optional[int] = None,
        coefficient_file: Optional[_PathArgument] = None,
    ) -> None: ...
    def convert(self, frames: _Int16Buffer, *, out: Optional[_Int16Output] = None) -> npt.NDArray[np.int16]:
        """(input_length,) -> (output_length,), or (n, input_length) -> (n, output_length); int16."""
    @property
    def input_length(self) -> int:
        """Input samples per frame."""
    @property
    def output_length(self) -> int:
        """Output samples per frame."""
    @property
    def frame_duration(self) -> float:
        """Seconds per frame."""
    @property
    def input_rate(self) -> float:
        """Input rate, Hz."""
    @property
    def output_rate(self) -> float:
        """Output rate, Hz."""
    @property
    def taps(self) -> int:
        """Filter coefficients in use: factor * (file entries // factor) + 1."""
    @property
    def factor(self) -> int:
        """Upsampling factor L."""
    @property
    def delay(self) -> float:
        """Delay of the output, in input samples."""

class FilterDesign:
    """A designed conversion: its coefficients and the whole conversion's figures (tones at -6 dBFS)."""

    @property
    def coefficients(self) -> npt.NDArray[np.float32]:
        """The filter, shape (taps,), read-only."""
    @property
    def input_rate(self) -> int:
        """Input rate, Hz."""
    @property
    def output_rate(self) -> int:
        """Output rate, Hz."""
    @property
    def taps(self) -> int:
        """Coefficients: factor * G + 1, G even."""
    @property
    def factor(self) -> int:
        """L: the grid is L times the input rate."""
    @property
    def filter_rate(self) -> float:
        """Hz the filter runs at: input_rate * factor."""
    @property
    def cutoff_hz(self) -> float:
        """Cutoff of the Kaiser-windowed sinc, Hz."""
    @property
    def kaiser_beta(self) -> float:
        """Beta of the Kaiser window."""
    @property
    def frame_duration(self) -> float:
        """Seconds per frame the stream picks for this design."""
    @property
    def passband_edge_hz(self) -> float:
        """Tones from 0 Hz up to here keep their level within passband_deviation_db."""
    @property
    def passband_deviation_db(self) -> float:
        """Largest change of a passband tone's level, +/- dB."""
    @property
    def stopband_edge_hz(self) -> float:
        """Going down: input tones from here up are removed to worst_component_db or lower."""
    @property
    def worst_component_db(self) -> float:
        """The worst other component in the output's band, dB relative to the tone."""

class Resampler:
    """A stream converter: chunks of any size, aligned output of exact length; one thread at a time."""

    def __init__(
        self,
        input_rate: int,
        output_rate: int,
        channels: int = 1,
        *,
        builtin: bool = False,
        frame_duration: Optional[float] = None,
        coefficient_file: Optional[_PathArgument] = None,
        taps: Optional[int] = None,
        factor: Optional[int] = None,
    ) -> None: ...
    @overload
    def process(self, chunk: _Samples, *, last: bool = False) -> _Samples: ...
    @overload
    def process(self, chunk: Union[bytes, bytearray, memoryview], *, last: bool = False) -> npt.NDArray[np.int16]: ...
    def reset(self) -> None:
        """Makes the stream as new, finished or not: held input and owed output are dropped."""
    @property
    def latency(self) -> int:
        """Output samples (per channel) held back."""
    @property
    def offset(self) -> float:
        """Misalignment of the output in output samples (positive: late); 0.0 but for odd-G files going up."""
    @property
    def input_rate(self) -> int:
        """Input rate, Hz."""
    @property
    def output_rate(self) -> int:
        """Output rate, Hz."""
    @property
    def channels(self) -> int:
        """Interleaved channels."""

@overload
def resample(
    x: _Samples,
    input_rate: int,
    output_rate: int,
    *,
    builtin: bool = False,
    frame_duration: Optional[float] = None,
    coefficient_file: Optional[_PathArgument] = None,
    taps: Optional[int] = None,
    factor: Optional[int] = None,
) -> _Samples: ...
@overload
def resample(
    x: Union[bytes, bytearray, memoryview],
    input_rate: int,
    output_rate: int,
    *,
    builtin: bool = False,
    frame_duration: Optional[float] = None,
    coefficient_file: Optional[_PathArgument] = None,
    taps: Optional[int] = None,
    factor: Optional[int] = None,
) -> npt.NDArray[np.int16]: ...
def design_filter(
    input_rate: int,
    output_rate: int,
    *,
    taps: Optional[int] = None,
    factor: Optional[int] = None,
    path: Optional[_PathArgument] = None,
) -> FilterDesign:
    """The conversion a stream designs for the rates: coefficients and figures; also written to path."""

# G.711 input: a 1-D numpy array of the named dtype, or any bytes-like object
# (bytes, bytearray, memoryview, mmap, array.array) of raw native values.
_BytesLike = Union[bytes, bytearray, memoryview]

def ulaw_encode(samples: Union[npt.NDArray[np.int16], _BytesLike]) -> bytes:
    """G.711 mu-law codes of int16 samples, one byte each (as audioop.lin2ulaw(samples, 2))."""
def ulaw_decode(data: Union[npt.NDArray[np.uint8], _BytesLike]) -> npt.NDArray[np.int16]:
    """int16 samples, shape (len(data),), of G.711 mu-law codes (as audioop.ulaw2lin(data, 2))."""
def alaw_encode(samples: Union[npt.NDArray[np.int16], _BytesLike]) -> bytes:
    """G.711 A-law codes of int16 samples, one byte each (as audioop.lin2alaw(samples, 2))."""
def alaw_decode(data: Union[npt.NDArray[np.uint8], _BytesLike]) -> npt.NDArray[np.int16]:
    """int16 samples, shape (len(data),), of G.711 A-law codes (as audioop.alaw2lin(data, 2))."""
