'use strict';
// Float32 samples <-> the library's 16-bit ones, exactly as the Python
// package converts them: x * 32768 rounded to nearest (halves to even),
// clipped to the 16-bit range, NaN to 0; back as value / 32768.

function floatToInt16(x) {
  const y = new Int16Array(x.length);
  for (let i = 0; i < x.length; ++i) {
    const v = x[i] * 32768;
    if (v !== v) y[i] = 0;
    else if (v >= 32767) y[i] = 32767;
    else if (v <= -32768) y[i] = -32768;
    else {
      let r = Math.round(v);  // halves go up: bring odd ones back to even
      if (r - v === 0.5 && (r & 1) !== 0) r -= 1;
      y[i] = r;
    }
  }
  return y;
}

function int16ToFloat(x) {
  const y = new Float32Array(x.length);
  for (let i = 0; i < x.length; ++i) y[i] = x[i] / 32768;
  return y;
}

function concatInt16(a, b) {
  if (a.length === 0) return b;
  if (b.length === 0) return a;
  const all = new Int16Array(a.length + b.length);
  all.set(a);
  all.set(b, a.length);
  return all;
}

module.exports = { floatToInt16, int16ToFloat, concatInt16 };
