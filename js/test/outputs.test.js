'use strict';
// Where Resampler.process puts its outputs: the addon writes them into a
// pool that many outputs share (lib/output_pool.js); a binding without
// processInto, as WebAssembly, gives each its own array. Either way every
// output keeps its samples while later calls run and when another output's
// buffer is transferred away.
const assert = require('node:assert/strict');
const { describe, it } = require('node:test');

const { makeApi } = require('../lib/api');
const { POOL_VALUES, LARGEST_POOLED } = require('../lib/output_pool');
const { backends } = require('./backends');
const signals = require('./signals');

function variants() {
  const list = backends();
  const native = list.find((b) => b.name === 'native');
  list.push({
    name: 'native without processInto',
    skip: native.skip,
    api: native.skip ? null : makeApi({ ...require('../lib/native_binding'), processInto: undefined }, 'native'),
  });
  return list;
}

function joined(parts) {
  const all = new Int16Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of parts) {
    all.set(part, at);
    at += part.length;
  }
  return all;
}

// 20 ms chunks of 22050 Hz mono, enough to fill several pools, after two
// empty ones (empty outputs too) and with one chunk in the middle whose
// output is too large for a pool.
const INPUT = signals.tones(22050, 3 * POOL_VALUES / 8000);
const SIZES = [0, 0, ...Array(60).fill(441), Math.ceil(LARGEST_POOLED * 22050 / 8000) + 441,
               ...Array(Math.ceil(INPUT.length / 441)).fill(441)];

// How a caller treats the output of the chunk at `index`; it returns the
// samples it keeps. Transferring an output's buffer must leave every other
// output whole, though they may share it.
const CALLERS = [
  { name: 'keeps every output as it is', use: (output) => output },
  {
    name: 'transfers some outputs\' buffers away, keeping a copy of those',
    use: (output, index) => {
      if (index % 10 !== 3) return output;
      const copy = output.slice();
      structuredClone(output.buffer, { transfer: [output.buffer] });
      return copy;
    },
  },
];

for (const variant of variants()) {
  describe(`${variant.name}: outputs of process()`, { skip: variant.skip }, () => {
    const api = variant.api;
    const expected = api.resample(INPUT, 22050, 8000);

    for (const caller of CALLERS) {
      it(`a caller who ${caller.name} gets resample()'s samples`, () => {
        const resampler = new api.Resampler(22050, 8000);
        const kept = [];
        let at = 0;
        for (const size of SIZES) {
          if (at >= INPUT.length) break;
          const output = resampler.process(INPUT.subarray(at, at + size));
          assert.ok(output instanceof Int16Array);
          kept.push(caller.use(output, kept.length));
          at += size;
        }
        kept.push(resampler.finish());
        assert.deepEqual(joined(kept), expected);
      });
    }

    it('samples lying where the next output would go convert as a copy of them does', () => {
      const output = new api.Resampler(22050, 8000).process(INPUT.subarray(0, 4410));
      const rest = (output.buffer.byteLength - output.byteOffset) / 2;  // where the next outputs go
      const input = new Int16Array(output.buffer, output.byteOffset, Math.min(output.length + 400, rest));
      const copy = input.slice();
      const converted = new api.Resampler(22050, 8000).process(input);
      assert.deepEqual(converted, new api.Resampler(22050, 8000).process(copy));
    });
  });
}
