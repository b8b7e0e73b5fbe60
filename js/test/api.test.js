'use strict';
// The package's faces: the version, the entry points (CommonJS and ES
// module), the backend each picks, and the Float32 conversion rules.
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { describe, it } = require('node:test');

const { floatToInt16, int16ToFloat } = require('../lib/samples');
const pkg = require('../package.json');

const PUBLIC = ['Resampler', 'resample', 'designFilter', 'ulawEncode', 'ulawDecode', 'alawEncode', 'alawDecode',
                'createResampleStream', 'VelumorError', 'STATUS', 'backend'];

describe('package', () => {
  it('has the version of the top CMakeLists.txt', () => {
    const cmake = fs.readFileSync(path.join(__dirname, '..', '..', 'CMakeLists.txt'), 'utf8');
    assert.equal(pkg.version, /project\(Velumor VERSION ([0-9.]+)/.exec(cmake)[1]);
  });

  it('require and import give the same API, on the native addon where it is built', async (t) => {
    const cjs = require('..');
    const esm = await import('../index.mjs');
    for (const name of PUBLIC) {
      assert.equal(esm[name], cjs[name], name);
    }
    assert.equal(esm.default, cjs);
    if (!fs.existsSync(path.join(__dirname, '..', 'build', 'Release', 'velumor_native.node'))) {
      t.skip('the native addon is not built');
      return;
    }
    assert.equal(cjs.backend, 'native');
  });

  it('takes the ranges of include/velumor_limits.h', () => {
    const header = fs.readFileSync(path.join(__dirname, '..', '..', 'include', 'velumor_limits.h'), 'utf8');
    const defined = Object.fromEntries([...header.matchAll(/#define VELUMOR_(\w+) ([0-9.]+)/g)]
      .map(([, name, value]) => [name, Number(value)]));
    for (const [name, value] of Object.entries(require('../lib/limits'))) {
      assert.equal(value, defined[name], name);
    }
  });
});

describe('Float32 samples', () => {
  // [value, 16-bit sample]: scaled by 32768, halves to even, clipped, NaN to 0.
  const CASES = [
    [0, 0], [1 / 32768, 1], [-1 / 32768, -1], [0.5 / 32768, 0], [1.5 / 32768, 2], [2.5 / 32768, 2],
    [-0.5 / 32768, 0], [-1.5 / 32768, -2], [-2.5 / 32768, -2], [1000.49 / 32768, 1000], [1000.51 / 32768, 1001],
    [32766.5 / 32768, 32766], [32767.4 / 32768, 32767], [1, 32767], [2, 32767], [Infinity, 32767],
    [-1, -32768], [-32768.6 / 32768, -32768], [-Infinity, -32768], [NaN, 0],
  ];

  it('become 16-bit samples as the Python package makes them', () => {
    const input = Float32Array.from(CASES, ([x]) => x);
    const expected = Int16Array.from(CASES, ([, y]) => y);
    assert.deepEqual(floatToInt16(input), expected);
  });

  it('come back as sample / 32768 exactly', () => {
    const every = Int16Array.from({ length: 65536 }, (_, k) => k - 32768);
    const back = int16ToFloat(every);
    assert.ok(back instanceof Float32Array);
    assert.deepEqual(floatToInt16(back), every);
    assert.equal(back[0], -1);
  });
});
