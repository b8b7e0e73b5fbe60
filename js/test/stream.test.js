'use strict';
// createResampleStream(): raw 16-bit little-endian PCM through a pipe,
// cut anywhere (inside samples and frames too), gives resample()'s bytes.
const assert = require('node:assert/strict');
const { describe, it } = require('node:test');
const { Readable, Writable } = require('node:stream');
const { pipeline } = require('node:stream/promises');

const { backends } = require('./backends');
const signals = require('./signals');

function bytesOf(samples) {
  const bytes = Buffer.alloc(samples.length * 2);
  samples.forEach((v, i) => bytes.writeInt16LE(v, 2 * i));
  return bytes;
}

// `bytes` cut into pieces of 0 to 997 bytes, seeded.
function pieces(bytes, seed) {
  const next = signals.random(seed);
  const out = [];
  for (let at = 0; at < bytes.length;) {
    const size = Math.floor(next() * 998);
    out.push(bytes.subarray(at, at + size));
    at += size;
  }
  return out;
}

async function piped(stream, chunks) {
  const received = [];
  await pipeline(Readable.from(chunks), stream, new Writable({
    write(chunk, encoding, done) {
      received.push(chunk);
      done();
    },
  }));
  return Buffer.concat(received);
}

const CASES = [
  { name: 'mono 22050 -> 8000', input: signals.speech(), from: 22050, to: 8000, options: {} },
  { name: 'stereo 8000 -> 22050 built-in', input: signals.stereoOf(signals.tones(8000, 1)), from: 8000, to: 22050,
    options: { channels: 2, builtin: true } },
];

for (const backend of backends()) {
  describe(`${backend.name}: resample streams`, { skip: backend.skip }, () => {
    const api = backend.api;
    for (const c of CASES) {
      it(`${c.name}: bytes cut anywhere come out as resample() gives them`, async () => {
        const expected = bytesOf(api.resample(c.input, c.from, c.to, c.options));
        for (const seed of [1, 2]) {
          const stream = api.createResampleStream(c.from, c.to, c.options);
          assert.deepEqual(await piped(stream, pieces(bytesOf(c.input), seed)), expected, `cut ${seed}`);
        }
      });
    }

    it('bad arguments and the library\'s refusals throw at creation', () => {
      assert.throws(() => api.createResampleStream(22050, 22050), RangeError);
      assert.throws(() => api.createResampleStream(44100, 48000, { builtin: true }), { name: 'VelumorError' });
    });

    it('a partial frame at the end is dropped', async () => {
      const input = signals.stereoOf(signals.tones(22050, 0.2));
      const expected = bytesOf(api.resample(input, 22050, 8000, { channels: 2 }));
      const stream = api.createResampleStream(22050, 8000, { channels: 2 });
      assert.deepEqual(await piped(stream, [bytesOf(input), Buffer.from([1, 2, 3])]), expected);
    });
  });
}
