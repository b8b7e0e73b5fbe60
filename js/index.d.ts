// Types of the velumor package (both 'velumor' and 'velumor/wasm').
import { Transform } from 'stream';

/** Interleaved 16-bit samples, or Float32 ones in [-1, 1]. */
export type Samples = Int16Array | Float32Array;

export interface StreamOptions {
  /** Interleaved channels, 1 .. 256 (default 1). */
  channels?: number;
  /** The frame classes' own short filters, 22050 <-> 8000 Hz only. */
  builtin?: boolean;
  /** Seconds per converter frame, up to 10; by default the library picks. */
  frameDuration?: number;
  /** A designed filter's factor * G + 1 (G even), or the file's entries. */
  taps?: number;
  /** L of the fine grid, 1 .. 1024: the designed filter's, or the file's. */
  factor?: number;
  /** A coefficient file to run instead (needs taps). */
  coefficientFile?: string | null;
}

/** A stream converter: chunks of any size in, aligned output of exact length out. */
export class Resampler {
  constructor(inputRate: number, outputRate: number, options?: StreamOptions);
  readonly inputRate: number;
  readonly outputRate: number;
  readonly channels: number;
  /**
   * Converts the next chunk; returns the output it completes, of the chunk's type. Int16
   * outputs may be views into an ArrayBuffer that other outputs share.
   */
  process(samples: Int16Array): Int16Array;
  process(samples: Float32Array): Float32Array;
  process(samples: Samples): Samples;
  /** Ends the stream: the rest of its output, of the last chunk's type (Int16Array if none). */
  finish(): Samples;
  /** Makes the stream as new. */
  reset(): void;
  /** Output samples per channel held back; finish() gives exactly this many. */
  readonly latency: number;
  /** How far the output lies from its exact alignment, in output samples. */
  readonly offset: number;
  /** Releases the stream now; idempotent. */
  close(): void;
}

/** The whole of `samples` converted: round(n * outputRate / inputRate) samples per channel. */
export function resample(samples: Int16Array, inputRate: number, outputRate: number,
                         options?: StreamOptions): Int16Array;
export function resample(samples: Float32Array, inputRate: number, outputRate: number,
                         options?: StreamOptions): Float32Array;
export function resample(samples: Samples, inputRate: number, outputRate: number,
                         options?: StreamOptions): Samples;

export interface FilterDesign {
  coefficients: Float32Array;
  taps: number;
  factor: number;
  filterRate: number;
  cutoffHz: number;
  kaiserBeta: number;
  frameDuration: number;
  passbandEdgeHz: number;
  passbandDeviationDb: number;
  stopbandEdgeHz: number;
  worstComponentDb: number;
}

/** The filter a stream designs for the pair, and what the whole conversion achieves. */
export function designFilter(inputRate: number, outputRate: number,
                             options?: { taps?: number; factor?: number }): FilterDesign;

/** G.711: one code per sample, one sample per code. */
export function ulawEncode(samples: Int16Array): Uint8Array;
export function ulawDecode(codes: Uint8Array): Int16Array;
export function alawEncode(samples: Int16Array): Uint8Array;
export function alawDecode(codes: Uint8Array): Int16Array;

/** A Transform for raw 16-bit little-endian PCM, cut anywhere; the end of input finishes the stream. */
export function createResampleStream(inputRate: number, outputRate: number,
                                     options?: StreamOptions): Transform;

/** An error the C library reports; code is its velumor_status (negative). */
export class VelumorError extends Error {
  constructor(message: string, code: number);
  readonly code: number;
}

/** The C library's statuses, as VelumorError.code holds them. */
export const STATUS: Readonly<{
  ARGUMENT: -1; RATE: -2; CHANNELS: -3; FRAME: -4; FILE: -5; DESIGN: -6;
  OUTPUT_SIZE: -7; FINISHED: -8; MEMORY: -9;
}>;

/** Which backend this is: the Node-API addon or WebAssembly. */
export const backend: 'native' | 'wasm';
