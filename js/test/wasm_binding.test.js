'use strict';
// The WebAssembly binding against the velumor tool built from the same C
// sources (VELUMOR_TOOL): the same bytes for the speech sample, designed,
// built-in and file filters, any channel count and any chunking.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const distFile = path.join(__dirname, '..', 'dist', 'velumor_wasm.js');
const tool = process.env.VELUMOR_TOOL;
const speech = path.join(__dirname, '..', '..', 'samples', 'speech-22050.wav');
const noWasm = !fs.existsSync(distFile) && 'js/dist/velumor_wasm.js is not built (scripts/wasm-build.sh)';
const noTool = !(tool && fs.existsSync(tool)) && 'VELUMOR_TOOL does not name the built velumor tool';
const binding = noWasm ? null : require('../lib/wasm_binding.js');
const { readPcm16Wav } = require('../browser/wav.js');

// The native addon, where it is built, for the designs both must share.
let nativeBinding = null;
let noNative = false;
try {
  nativeBinding = require('../lib/native_binding.js');
} catch (error) {
  noNative = `the native addon does not load: ${error.message.split('\n')[0]}`;
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velumor-wasm-'));
test.after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// The tool's conversion of raw 16-bit input, as raw 16-bit output.
function toolConvert(samples, { inputRate, outputRate, channels = 1 }, extra = []) {
  const input = path.join(scratch, 'in.raw');
  const output = path.join(scratch, 'out.raw');
  fs.writeFileSync(input, Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength));
  execFileSync(tool, ['convert', input, output, '--raw-rate', String(inputRate),
    '--raw-channels', String(channels), '--rate', String(outputRate), '-q', '-f', ...extra]);
  const bytes = fs.readFileSync(output);
  return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
}

const defaults = { channels: 1, builtin: false, frameDuration: 0, taps: 0, factor: 0, coefficientFile: null };

// Converts through the binding in chunks of the given sizes (per channel),
// repeated until the input ends.
function bindingConvert(samples, cfg, chunks = [441]) {
  const c = { ...defaults, ...cfg };
  const handle = binding.createStream(c);
  try {
    const parts = [];
    for (let at = 0, i = 0; at < samples.length; ++i) {
      const values = chunks[i % chunks.length] * c.channels;
      parts.push(binding.process(handle, samples.subarray(at, at + values)));
      at += values;
    }
    parts.push(binding.finish(handle));
    return concat(parts);
  } finally {
    binding.destroy(handle);
  }
}

function concat(parts) {
  const whole = new Int16Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

// A tone, a sweep of level and a deterministic noise, per channel, with
// full-scale peaks so that clipping is reached.
function signal(rate, seconds, channels) {
  const count = Math.round(rate * seconds);
  const samples = new Int16Array(count * channels);
  let seed = 12345;
  for (let i = 0; i < count; ++i) {
    for (let c = 0; c < channels; ++c) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      const noise = ((seed >>> 16) & 0x7fff) - 16384;
      const tone = 30000 * Math.sin(2 * Math.PI * (440 + 700 * c) * i / rate);
      const value = i % 997 < 20 ? 32767 * Math.sign(tone) : tone * (i / count) + noise * 0.1;
      samples[i * channels + c] = Math.max(-32768, Math.min(32767, Math.round(value)));
    }
  }
  return samples;
}

function assertSameSamples(actual, expected) {
  assert.strictEqual(actual.length, expected.length, 'length');
  const first = actual.findIndex((v, i) => v !== expected[i]);
  assert.strictEqual(first, -1, `first difference at ${first}: ${actual[first]} instead of ${expected[first]}`);
}

test('the speech sample converts as the tool converts it', { skip: noWasm || noTool }, () => {
  const { rate, samples } = readPcm16Wav(fs.readFileSync(speech));
  for (const [outputRate, extra, cfg] of [[8000, [], {}], [8000, ['--builtin'], { builtin: true }],
    [16000, [], {}], [44100, [], {}]]) {
    const expected = toolConvert(samples, { inputRate: rate, outputRate }, extra);
    assertSameSamples(bindingConvert(samples, { inputRate: rate, outputRate, ...cfg }), expected);
  }
});

test('designed pairs, channels and chunkings match the tool', { skip: noWasm || noTool }, () => {
  const cases = [
    { inputRate: 44100, outputRate: 16000, channels: 2, chunks: [1, 0, 4410, 37] },
    { inputRate: 8000, outputRate: 22050, channels: 1, chunks: [160] },
    { inputRate: 48000, outputRate: 8000, channels: 3, chunks: [999, 7] },
    { inputRate: 16000, outputRate: 48000, channels: 1, chunks: [320, 1] },
    { inputRate: 24000, outputRate: 8000, channels: 1, chunks: [480] },
  ];
  for (const { chunks, ...cfg } of cases) {
    const samples = signal(cfg.inputRate, 0.7, cfg.channels);
    assertSameSamples(bindingConvert(samples, cfg, chunks), toolConvert(samples, cfg));
  }
});

test('built-in filters both ways match the tool', { skip: noWasm || noTool }, () => {
  for (const cfg of [{ inputRate: 22050, outputRate: 8000 }, { inputRate: 8000, outputRate: 22050 }]) {
    const samples = signal(cfg.inputRate, 1.3, 1);
    assertSameSamples(bindingConvert(samples, { ...cfg, builtin: true }, [100, 3000]),
      toolConvert(samples, cfg, ['--builtin']));
  }
});

test('a coefficient file, relative or absolute, is read as the tool reads it', { skip: noWasm || noTool }, () => {
  // Values of 17 significant digits, rounded once to float by each reader.
  const design = binding.designFilter(48000, 16000, 0, 0);
  const file = path.join(scratch, 'filter.txt');
  fs.writeFileSync(file, Array.from(design.coefficients, (v, i) => `${i} ${v * (1 + 1e-9)}`).join('\n'));
  const samples = signal(48000, 0.5, 1);
  const expected = toolConvert(samples, { inputRate: 48000, outputRate: 16000 },
    ['--filter', file, '--taps', String(design.taps), '--factor', String(design.factor)]);
  const relative = path.relative(process.cwd(), file);
  for (const coefficientFile of [file, relative]) {
    const cfg = { inputRate: 48000, outputRate: 16000, coefficientFile, taps: design.taps, factor: design.factor };
    assertSameSamples(bindingConvert(samples, cfg), expected);
  }
});

test('designFilter gives the coefficients the tool writes', { skip: noWasm || noTool }, () => {
  // The first four came out differently while the design's sine seeds were
  // the C libraries' (glibc's and emscripten's disagree in the last bit).
  for (const [from, to] of [[22050, 8000], [8000, 44100], [11025, 32000], [44100, 24000], [48000, 16000]]) {
    const file = path.join(scratch, 'design.txt');
    execFileSync(tool, ['design', '--from', String(from), '--to', String(to), '--out', file, '-q', '-f']);
    const written = fs.readFileSync(file, 'utf8').trim().split('\n').map((l) => Math.fround(Number(l.split(' ')[1])));
    const design = binding.designFilter(from, to, 0, 0);
    assert.strictEqual(design.taps, written.length);
    assert.deepStrictEqual(Array.from(design.coefficients), written);
    assert.ok(design.worstComponentDb < -85 && design.factor >= 1 && design.filterRate === from * design.factor);
  }
});

test('designFilter gives the native addon\'s design bit for bit, figures included', { skip: noWasm || noNative }, () => {
  const rates = [8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000];
  for (const from of rates) {
    for (const to of rates) {
      if (from === to) continue;
      const [mine, theirs] = [binding, nativeBinding].map((b) => b.designFilter(from, to, 0, 0));
      assert.deepStrictEqual(mine, theirs, `${from} -> ${to}`);
    }
  }
});

test('errors carry the C status and message, and leave streams usable', { skip: noWasm }, () => {
  const bad = [[{ inputRate: 8000, outputRate: 8000 }, -2], [{ inputRate: 8000, outputRate: 16000, channels: 0 }, -3],
    [{ inputRate: 22050, outputRate: 8000, frameDuration: 0.0123 }, -4],
    [{ inputRate: 48000, outputRate: 16000, coefficientFile: path.join(scratch, 'missing.txt'), taps: 9 }, -5]];
  for (const [cfg, code] of bad) {
    assert.throws(() => binding.createStream({ ...defaults, ...cfg }),
      (e) => e.code === code && e.message.length > 0 && !/^$/.test(e.message), JSON.stringify(cfg));
  }
  assert.throws(() => binding.createStream({ ...defaults, coefficientFile: path.join(scratch, 'missing.txt'),
    inputRate: 48000, outputRate: 16000, taps: 9 }), (e) => e.message.includes('missing.txt'));
  assert.throws(() => binding.designFilter(8000, 8000, 0, 0), (e) => e.code === -2);

  const handle = binding.createStream({ ...defaults, inputRate: 22050, outputRate: 8000 });
  binding.process(handle, new Int16Array(441));
  binding.finish(handle);
  assert.throws(() => binding.process(handle, new Int16Array(441)), (e) => e.code === -8);
  binding.destroy(handle);
  binding.destroy(handle);
  assert.throws(() => binding.latency(handle), (e) => typeof e.code === 'number');
});

test('latency is what finish gives; reset starts the stream afresh', { skip: noWasm }, () => {
  const samples = signal(22050, 0.3, 2);
  const cfg = { ...defaults, inputRate: 22050, outputRate: 8000, channels: 2 };
  const handle = binding.createStream(cfg);
  try {
    const first = concat([binding.process(handle, samples.subarray(0, 2000)), binding.process(handle, samples.subarray(2000))]);
    const latency = binding.latency(handle);
    const tail = binding.finish(handle);
    assert.strictEqual(tail.length, latency * 2);
    assert.strictEqual(binding.offset(handle), 0);
    binding.reset(handle);
    const again = concat([binding.process(handle, samples), binding.finish(handle)]);
    assertSameSamples(again, concat([first, tail]));
  } finally {
    binding.destroy(handle);
  }
});

test('G.711 codes round-trip and keep their fixed points', { skip: noWasm }, () => {
  const codes = Uint8Array.from({ length: 256 }, (_, i) => i);
  for (const [encode, decode, silence] of [['ulawEncode', 'ulawDecode', 0xff], ['alawEncode', 'alawDecode', 0xd5]]) {
    const decoded = binding[decode](codes);
    assert.deepStrictEqual(binding[decode](binding[encode](decoded)), decoded);
    assert.strictEqual(binding[encode](new Int16Array([0]))[0], silence);
    const ramp = Int16Array.from({ length: 65536 }, (_, i) => i - 32768);
    const error = binding[decode](binding[encode](ramp)).map((v, i) => Math.abs(v - ramp[i]));
    assert.ok(Math.max(...error) <= 1024, `${encode} error ${Math.max(...error)}`);
  }
});
