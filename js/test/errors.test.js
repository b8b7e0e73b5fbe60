'use strict';
// Bad arguments: each one's error type and message, checked before the
// binding is reached; the library's own refusals as VelumorError with its
// status; and after any of them the object goes on working.
const assert = require('node:assert/strict');
const { describe, it } = require('node:test');

const { backends } = require('./backends');
const { VelumorError, STATUS } = require('../lib/errors');

const mono = new Int16Array(441).fill(1000);

// [what, call(api, resampler), error class, message pattern]
const ARGUMENT_ERRORS = [
  ['a rate as a string', (api) => new api.Resampler('22050', 8000), TypeError, /^inputRate: expected a number, got string$/],
  ['a fractional rate', (api) => new api.Resampler(22050.5, 8000), RangeError, /^inputRate: expected a whole number of Hz in 1 \.\. 1000000, got 22050\.5$/],
  ['a rate of 0', (api) => new api.Resampler(22050, 0), RangeError, /^outputRate: .* got 0$/],
  ['a rate too high', (api) => api.resample(mono, 2000000, 8000), RangeError, /^inputRate: .* got 2000000$/],
  ['equal rates', (api) => new api.Resampler(8000, 8000), RangeError, /^outputRate: must differ from inputRate, both are 8000$/],
  ['options not an object', (api) => new api.Resampler(22050, 8000, 2), TypeError, /^options: expected an object, got number 2$/],
  ['an unknown option', (api) => new api.Resampler(22050, 8000, { channel: 2 }), TypeError, /^options: unknown option 'channel' \(known: channels, /],
  ['channels 0', (api) => new api.Resampler(22050, 8000, { channels: 0 }), RangeError, /^channels: expected a whole number in 1 \.\. 256, got 0$/],
  ['channels 257', (api) => new api.Resampler(22050, 8000, { channels: 257 }), RangeError, /^channels: .* got 257$/],
  ['builtin as a number', (api) => new api.Resampler(22050, 8000, { builtin: 1 }), TypeError, /^builtin: expected a boolean, got number 1$/],
  ['frameDuration NaN', (api) => new api.Resampler(22050, 8000, { frameDuration: NaN }), RangeError, /^frameDuration: expected seconds in \(0, 10\], got NaN$/],
  ['frameDuration as a string', (api) => new api.Resampler(22050, 8000, { frameDuration: '0.02' }), TypeError, /^frameDuration: expected a number, got string$/],
  ['taps negative', (api) => new api.Resampler(22050, 8000, { taps: -1 }), RangeError, /^taps: expected a whole number in 3 \.\. 1000000, got -1$/],
  ['factor too large', (api) => api.designFilter(22050, 8000, { factor: 1025 }), RangeError, /^factor: expected a whole number in 1 \.\. 1024, got 1025$/],
  ['designFilter with another option', (api) => api.designFilter(22050, 8000, { channels: 2 }), TypeError, /^options: unknown option 'channels' \(known: taps, factor\)$/],
  ['a coefficient file without taps', (api) => new api.Resampler(22050, 8000, { coefficientFile: 'lp.txt' }), TypeError, /^coefficientFile: needs taps/],
  ['a coefficient file not a string', (api) => new api.Resampler(22050, 8000, { coefficientFile: 7, taps: 5 }), TypeError, /^coefficientFile: expected a string, got number 7$/],
  ['samples as an Array', (api, r) => r.process([1, 2, 3]), TypeError, /^samples: expected an Int16Array or a Float32Array, got Array$/],
  ['samples as a Float64Array', (api, r) => r.process(new Float64Array(4)), TypeError, /^samples: .* got Float64Array$/],
  ['samples as a Buffer', (api) => api.resample(Buffer.alloc(8), 22050, 8000), TypeError, /^samples: .* got Buffer$/],
  ['a partial stereo frame', (api) => api.resample(new Int16Array(3), 22050, 8000, { channels: 2 }), RangeError, /^samples: 3 values are not a whole number of 2-channel frames$/],
  ['ulawEncode of a Float32Array', (api) => api.ulawEncode(new Float32Array(2)), TypeError, /^samples: expected a Int16Array, got Float32Array$/],
  ['alawDecode of an Int8Array', (api) => api.alawDecode(new Int8Array(2)), TypeError, /^codes: expected a Uint8Array, got Int8Array$/],
];

// [what, call(api), status, message pattern]: refusals only the library can tell.
const LIBRARY_ERRORS = [
  ['built-in filters for another pair', (api) => new api.Resampler(44100, 48000, { builtin: true }), STATUS.ARGUMENT, /built-in filters convert 22050 -> 8000 Hz and 8000 -> 22050 Hz only/],
  ['frames off the rate ratio', (api) => new api.Resampler(22050, 8000, { frameDuration: 0.0123 }), STATUS.FRAME, /do not keep the rate ratio/],
  ['a missing coefficient file', (api) => new api.Resampler(22050, 8000, { coefficientFile: '/nonexistent/lp.txt', taps: 5 }), STATUS.FILE, /\/nonexistent\/lp\.txt: cannot open coefficient file/],
  ['taps no design can have', (api) => api.designFilter(22050, 8000, { taps: 100 }), STATUS.DESIGN, /taps 100/],
];

for (const backend of backends()) {
  describe(`${backend.name}: errors`, { skip: backend.skip }, () => {
    const api = backend.api;

    it('a bad argument throws its TypeError or RangeError, and the Resampler goes on', () => {
      const resampler = new api.Resampler(22050, 8000);
      const expected = api.resample(mono.subarray(0, 441), 22050, 8000);
      for (const [what, call, type, message] of ARGUMENT_ERRORS) {
        assert.throws(() => call(api, resampler), (error) => {
          assert.equal(error.constructor, type, `${what}: ${error}`);
          assert.match(error.message, message, what);
          return true;
        }, what);
      }
      const output = [...resampler.process(mono), ...resampler.finish()];
      assert.deepEqual(Int16Array.from(output), expected);
    });

    it('the library\'s refusals are VelumorError with its status and message', () => {
      for (const [what, call, code, message] of LIBRARY_ERRORS) {
        assert.throws(() => call(api), (error) => {
          assert.ok(error instanceof VelumorError && error instanceof api.VelumorError, `${what}: ${error}`);
          assert.equal(error.name, 'VelumorError');
          assert.equal(error.code, code, what);
          assert.match(error.message, message, what);
          return true;
        }, what);
      }
    });

    it('processing a finished stream is VelumorError FINISHED; reset() revives it', () => {
      const resampler = new api.Resampler(22050, 8000);
      const expected = [...resampler.process(mono), ...resampler.finish()];
      assert.throws(() => resampler.process(mono), { name: 'VelumorError', code: STATUS.FINISHED });
      assert.throws(() => resampler.finish(), { name: 'VelumorError', code: STATUS.FINISHED });
      resampler.reset();
      assert.deepEqual([...resampler.process(mono), ...resampler.finish()], expected);
    });

    it('a closed Resampler refuses every call; close() again is harmless', () => {
      const resampler = new api.Resampler(22050, 8000);
      resampler.close();
      resampler.close();
      for (const call of [(r) => r.process(mono), (r) => r.finish(), (r) => r.reset(), (r) => r.latency]) {
        assert.throws(() => call(resampler), /the Resampler is closed/);
      }
    });
  });
}
