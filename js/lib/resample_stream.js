'use strict';
// A Node Transform over a Resampler, for pipes of raw 16-bit little-endian
// PCM cut anywhere, even inside a sample: the bytes of an unfinished
// sample frame wait for the next chunk; at the end, finish() gives the
// rest (a partial frame left over then is dropped, as the tool drops it).

const bigEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 0;

function toBuffer(samples) {
  const bytes = Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength);
  return bigEndian ? Buffer.from(bytes).swap16() : bytes;
}

function makeResampleStream(resampler) {
  const { Transform } = require('node:stream');
  const frameBytes = 2 * resampler.channels;
  let pending = Buffer.alloc(0);

  return new Transform({
    transform(chunk, encoding, done) {
      try {
        const bytes = pending.length > 0 ? Buffer.concat([pending, chunk]) : chunk;
        const whole = bytes.length - (bytes.length % frameBytes);
        pending = Buffer.from(bytes.subarray(whole));
        const samples = new Int16Array(whole / 2);
        const view = Buffer.from(samples.buffer);
        bytes.copy(view, 0, 0, whole);
        if (bigEndian) view.swap16();
        const output = resampler.process(samples);
        done(null, output.length > 0 ? toBuffer(output) : undefined);
      } catch (error) {
        done(error);
      }
    },
    flush(done) {
      try {
        const output = resampler.finish();
        resampler.close();
        done(null, output.length > 0 ? toBuffer(output) : undefined);
      } catch (error) {
        done(error);
      }
    },
    destroy(error, done) {
      resampler.close();
      done(error);
    },
  });
}

module.exports = { makeResampleStream };
