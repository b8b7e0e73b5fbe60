'use strict';
// Reads the samples of a 16-bit PCM WAV file (RIFF chunks "fmt " and
// "data"), for the browser page and the tests that feed it the bundled
// speech sample.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.velumorWav = factory();
})(typeof self !== 'undefined' ? self : this, function () {
  function readPcm16Wav(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const tag = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
    if (tag(0) !== 'RIFF' || tag(8) !== 'WAVE') throw new Error('not a WAV file');
    let format = null;
    for (let at = 12; at + 8 <= bytes.length;) {
      const size = view.getUint32(at + 4, true);
      const body = at + 8;
      if (tag(at) === 'fmt ') {
        format = { encoding: view.getUint16(body, true), channels: view.getUint16(body + 2, true),
          rate: view.getUint32(body + 4, true), bits: view.getUint16(body + 14, true) };
      } else if (tag(at) === 'data') {
        if (!format || format.encoding !== 1 || format.bits !== 16) {
          throw new Error('not 16-bit PCM');
        }
        const count = Math.floor(Math.min(size, bytes.length - body) / 2);
        const samples = new Int16Array(count);
        for (let i = 0; i < count; ++i) samples[i] = view.getInt16(body + 2 * i, true);
        return { rate: format.rate, channels: format.channels, samples };
      }
      at = body + size + (size & 1);
    }
    throw new Error('no data chunk');
  }
  return { readPcm16Wav };
});
