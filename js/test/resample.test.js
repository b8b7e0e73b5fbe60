'use strict';
// resample() and Resampler against the velumor tool, bit for bit: the
// speech sample and the designed pairs, mono and stereo, whole and cut into
// random chunks, Int16 and Float32.
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { describe, it, before } = require('node:test');

const { backends } = require('./backends');
const signals = require('./signals');
const tool = require('./tool');

const speech = signals.speech();
const CASES = [
  { name: 'speech 22050 -> 8000', input: speech, from: 22050, to: 8000 },
  { name: 'speech 22050 -> 8000 built-in', input: speech, from: 22050, to: 8000, builtin: true },
  { name: 'speech 22050 -> 8000 stereo', input: signals.stereoOf(speech), from: 22050, to: 8000, channels: 2 },
  { name: 'speech 22050 -> 8000 built-in stereo', input: signals.stereoOf(speech), from: 22050, to: 8000,
    channels: 2, builtin: true },
  { name: 'tones 8000 -> 22050', input: signals.tones(8000, 1.3), from: 8000, to: 22050 },
  { name: 'tones 8000 -> 22050 built-in stereo', input: signals.stereoOf(signals.tones(8000, 1.3)), from: 8000,
    to: 22050, channels: 2, builtin: true },
  { name: 'tones 24000 -> 8000', input: signals.tones(24000, 1.1), from: 24000, to: 8000 },
  { name: 'tones 44100 -> 48000 stereo', input: signals.stereoOf(signals.tones(44100, 0.7)), from: 44100, to: 48000,
    channels: 2 },
];

function optionsOf(c) {
  const options = {};
  if (c.channels) options.channels = c.channels;
  if (c.builtin) options.builtin = true;
  return options;
}

// Feeds `input` to a Resampler in chunks of the given frame counts.
function streamed(api, c, input, sizes) {
  const channels = c.channels || 1;
  const resampler = new api.Resampler(c.from, c.to, optionsOf(c));
  const parts = [];
  let at = 0;
  for (const size of sizes) {
    parts.push(resampler.process(input.subarray(at * channels, (at + size) * channels)));
    at += size;
  }
  const held = resampler.latency;
  const rest = resampler.finish();
  assert.equal(rest.length, held * channels, 'finish() gives what latency announced');
  parts.push(rest);
  resampler.close();
  return parts;
}

function joined(parts, Type) {
  const all = new Type(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of parts) {
    assert.ok(part instanceof Type, `a chunk's output is a ${Type.name}`);
    all.set(part, at);
    at += part.length;
  }
  return all;
}

for (const backend of backends()) {
  describe(`${backend.name}: conversions as the velumor tool makes them`, { skip: backend.skip || tool.toolSkip }, () => {
    const api = backend.api;
    for (const c of CASES) {
      describe(c.name, () => {
        let expected;
        before(() => { expected = tool.convert(c.input, c.from, c.to, optionsOf(c)); });

        it('resample() gives the same samples, of the exact length', () => {
          const frames = c.input.length / (c.channels || 1);
          assert.equal(expected.length / (c.channels || 1), Math.round(frames * c.to / c.from));
          assert.deepEqual(api.resample(c.input, c.from, c.to, optionsOf(c)), expected);
        });

        it('a Resampler gives the same samples however the input is cut', () => {
          const frames = c.input.length / (c.channels || 1);
          for (const seed of [1, 2, 3]) {
            const output = joined(streamed(api, c, c.input, signals.chunking(frames, seed)), Int16Array);
            assert.deepEqual(output, expected, `chunking ${seed}`);
          }
        });

        it('Float32 samples go through as value / 32768', () => {
          const input = Float32Array.from(c.input, (v) => v / 32768);
          const whole = api.resample(input, c.from, c.to, optionsOf(c));
          assert.ok(whole instanceof Float32Array);
          assert.deepEqual(whole, Float32Array.from(expected, (v) => v / 32768));
          const frames = c.input.length / (c.channels || 1);
          const parts = streamed(api, c, input, signals.chunking(frames, 4));
          assert.deepEqual(joined(parts, Float32Array), whole);
        });
      });
    }

    it('a coefficient file of the designed filter runs the default conversion', (t) => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velumor-js-'));
      t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
      const file = path.join(dir, 'lp.txt');
      tool.design(24000, 8000, file);
      const { taps, factor } = api.designFilter(24000, 8000);
      const input = signals.tones(24000, 0.5, 7);
      assert.deepEqual(api.resample(input, 24000, 8000, { coefficientFile: file, taps, factor }),
                       api.resample(input, 24000, 8000));
    });
  });

  describe(`${backend.name}: stream state`, { skip: backend.skip }, () => {
    const api = backend.api;

    it('finish() after no process() is an empty Int16Array, after Float32 a Float32Array', () => {
      const none = new api.Resampler(22050, 8000);
      const empty = none.finish();
      assert.ok(empty instanceof Int16Array);
      assert.equal(empty.length, 0);
      const float = new api.Resampler(22050, 8000);
      float.process(new Float32Array(1000));
      assert.ok(float.finish() instanceof Float32Array);
    });

    it('designed and built-in streams are aligned exactly (offset 0)', () => {
      assert.equal(new api.Resampler(22050, 8000).offset, 0);
      assert.equal(new api.Resampler(8000, 22050, { builtin: true }).offset, 0);
    });

    it('reset() makes the stream as new', () => {
      const input = signals.tones(22050, 0.3);
      const resampler = new api.Resampler(22050, 8000);
      const first = joined([resampler.process(input), resampler.finish()], Int16Array);
      resampler.reset();
      const again = joined([resampler.process(input.subarray(0, 777)), resampler.process(input.subarray(777)),
                            resampler.finish()], Int16Array);
      assert.deepEqual(again, first);
    });

    it('designFilter() gives the coefficients and the figures of the pair', () => {
      const design = api.designFilter(22050, 8000);
      assert.equal(design.coefficients.length, design.taps);
      assert.ok(design.coefficients instanceof Float32Array);
      assert.equal((design.taps - 1) % design.factor, 0);
      assert.equal(design.filterRate, 22050 * design.factor);
      assert.ok(design.worstComponentDb < -90, `worst component ${design.worstComponentDb} dB`);
      assert.ok(design.passbandEdgeHz > 3000 && design.passbandEdgeHz < design.stopbandEdgeHz);
      for (const key of ['cutoffHz', 'kaiserBeta', 'frameDuration', 'passbandDeviationDb']) {
        assert.equal(typeof design[key], 'number', key);
      }
      const small = api.designFilter(24000, 8000, { factor: 2, taps: 261 });
      assert.equal(small.taps, 261);
    });
  });
}
