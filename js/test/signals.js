'use strict';
// The test signals: the repository's speech sample, a few synthetic ones,
// interleaving, and a seeded chunking.
const fs = require('fs');
const path = require('path');

const SPEECH = path.join(__dirname, '..', '..', 'samples', 'speech-22050.wav');

// The 16-bit PCM samples of a WAV file's data chunk.
function readWav(file) {
  const bytes = fs.readFileSync(file);
  let at = 12;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString('ascii', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'data') {
      const samples = new Int16Array(size / 2);
      for (let i = 0; i < samples.length; ++i) samples[i] = bytes.readInt16LE(at + 8 + 2 * i);
      return samples;
    }
    at += 8 + size + (size % 2);
  }
  throw new Error(`${file}: no data chunk`);
}

function speech() {
  return readWav(SPEECH);
}

// A seeded generator (mulberry32), so that every run cuts alike.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Two tones and some noise at `rate`, for pairs the speech sample does not start from.
function tones(rate, seconds, seed = 1) {
  const next = random(seed);
  const x = new Int16Array(Math.round(rate * seconds));
  for (let i = 0; i < x.length; ++i) {
    const t = i / rate;
    x[i] = Math.round(9000 * Math.sin(2 * Math.PI * 440 * t) + 6000 * Math.sin(2 * Math.PI * 3100 * t) +
                      2000 * (next() - 0.5));
  }
  return x;
}

function interleave(channels) {
  const n = channels[0].length;
  const x = new Int16Array(n * channels.length);
  for (let i = 0; i < n; ++i) channels.forEach((c, k) => { x[i * channels.length + k] = c[i]; });
  return x;
}

// A second channel unlike the first: the signal backwards, at half level.
function stereoOf(x) {
  const other = Int16Array.from(x, (_, i) => x[x.length - 1 - i] >> 1);
  return interleave([x, other]);
}

// Chunk lengths (in frames) summing to n: empty, single and large chunks mixed.
function chunking(n, seed) {
  const next = random(seed);
  const sizes = [];
  let left = n;
  while (left > 0) {
    const pick = next();
    const size = pick < 0.1 ? 0 : pick < 0.2 ? 1 : Math.floor(next() * 3000);
    sizes.push(Math.min(size, left));
    left -= Math.min(size, left);
  }
  return sizes;
}

module.exports = { speech, tones, interleave, stereoOf, chunking, random };
