// Type-checked, never run: the uses index.d.ts must accept, and the
// mistakes it must refuse, each marked as an expected error.
import { Resampler, resample, designFilter, ulawEncode, ulawDecode, createResampleStream, VelumorError,
         STATUS, backend } from 'velumor';
import * as wasm from 'velumor/wasm';

const r = new Resampler(22050, 8000, { channels: 2, builtin: true });
const ints: Int16Array = r.process(new Int16Array(882));
const floats: Float32Array = r.process(new Float32Array(882));
const rest: Int16Array | Float32Array = r.finish();
const held: number = r.latency + r.offset;
r.reset();
r.close();

const whole: Float32Array = resample(new Float32Array(100), 44100, 48000, { frameDuration: 0.02 });
const file: Int16Array = wasm.resample(new Int16Array(100), 24000, 8000, { coefficientFile: 'lp.txt', taps: 261, factor: 2 });
const { coefficients, taps, worstComponentDb } = designFilter(22050, 8000, { taps: 18881 });
const codes: Uint8Array = ulawEncode(ulawDecode(new Uint8Array(4)));
createResampleStream(22050, 8000).pipe(process.stdout);
const which: 'native' | 'wasm' = backend;

try {
  resample(new Int16Array(0), 1, 2);
} catch (error) {
  if (error instanceof VelumorError && error.code === STATUS.FINISHED) console.log(error.message);
}

// @ts-expect-error: Float64 samples are not taken
r.process(new Float64Array(4));
// @ts-expect-error: an unknown option
new Resampler(22050, 8000, { channel: 2 });
// @ts-expect-error: codes are bytes
ulawDecode(new Int16Array(4));
// @ts-expect-error: latency is read-only
r.latency = 3;

export { ints, floats, rest, held, whole, file, coefficients, taps, worstComponentDb, codes, which };
