'use strict';
// Times a binding's streams on a speech-band signal fed in 20 ms chunks:
// the same code in Node and in a browser page. Each pass goes round every
// pair, so that a slow spell of a shared machine falls on all alike; the
// median pass is reported as x real time.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.velumorSpeed = factory();
})(typeof self !== 'undefined' ? self : this, function () {
  const PAIRS = [[22050, 8000], [24000, 8000]];

  // Tones across the speech band with a little noise, at half scale.
  function speechBand(rate, seconds) {
    const samples = new Int16Array(Math.round(rate * seconds));
    let seed = 1;
    for (let i = 0; i < samples.length; ++i) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      const t = i / rate;
      const tones = Math.sin(2 * Math.PI * 300 * t) + 0.5 * Math.sin(2 * Math.PI * 1100 * t) +
        0.25 * Math.sin(2 * Math.PI * 2900 * t);
      samples[i] = Math.round(9000 * tones + ((seed >>> 16) & 0x3ff) - 512);
    }
    return samples;
  }

  // now(): milliseconds. Returns [{ pair, realTime }], the stream's
  // creation (the filter's design) included in neither.
  function measure(binding, now, { seconds = 120, passes = 9 } = {}) {
    const entries = PAIRS.map(([from, to]) => ({ from, to, input: speechBand(from, seconds), times: [] }));
    for (let pass = 0; pass < passes; ++pass) {
      for (const e of entries) {
        const handle = binding.createStream({ inputRate: e.from, outputRate: e.to, channels: 1,
          builtin: false, frameDuration: 0, taps: 0, factor: 0, coefficientFile: null });
        const chunk = Math.round(e.from * 0.02);
        const start = now();
        for (let at = 0; at < e.input.length; at += chunk) {
          binding.process(handle, e.input.subarray(at, at + chunk));
        }
        binding.finish(handle);
        e.times.push(now() - start);
        binding.destroy(handle);
      }
    }
    return entries.map((e) => {
      const sorted = e.times.slice().sort((a, b) => a - b);
      const median = sorted[Math.floor(sorted.length / 2)];
      return { pair: `${e.from} -> ${e.to}`, realTime: seconds / (median / 1000) };
    });
  }

  return { PAIRS, speechBand, measure };
});
