'use strict';
// The npm tarball: packed from this tree, installed offline into an empty
// folder (building the addon from the sources it carries), then loaded by
// require and import, giving the same samples as this tree.
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { describe, it, before, after } = require('node:test');

const js = path.join(__dirname, '..');
const npm = process.env.npm_execpath || 'npm';
const wasmBuilt = fs.existsSync(path.join(js, 'dist', 'velumor_wasm.js'));

function runNpm(args, cwd, env = {}) {
  const command = npm.endsWith('.js') ? process.execPath : npm;
  const prefix = npm.endsWith('.js') ? [npm] : [];
  return execFileSync(command, [...prefix, ...args], {
    cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env },
  });
}

// Prints what the installed package makes of a fixed signal.
const PROBE = `
const x = Int16Array.from({ length: 4410 }, (_, i) => Math.round(8000 * Math.sin(i / 7)));
const out = (v) => JSON.stringify({ backend: v.backend, samples: Array.from(v.resample(x, 22050, 8000)) });
`;

describe('npm pack, then install into an empty folder', () => {
  let dir;
  let expected;
  let tarball;
  before(() => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velumor-pack-'));
    tarball = path.join(dir, JSON.parse(runNpm(['pack', '--json', '--pack-destination', dir], js))[0].filename);
    const app = path.join(dir, 'app');
    fs.mkdirSync(app);
    runNpm(['install', '--offline', '--no-audit', '--no-fund', tarball], app);
    const x = Int16Array.from({ length: 4410 }, (_, i) => Math.round(8000 * Math.sin(i / 7)));
    expected = Array.from(require('..').resample(x, 22050, 8000));
  });
  after(() => fs.rmSync(dir, { recursive: true, force: true }));

  function probe(code, app = path.join(dir, 'app')) {
    return JSON.parse(execFileSync(process.execPath, ['-e', PROBE + code], { cwd: app, encoding: 'utf8' }));
  }

  it('the tarball carries the sources, not the build', () => {
    const listing = JSON.parse(runNpm(['pack', '--dry-run', '--json'], js))[0].files.map((f) => f.path);
    for (const file of ['binding.gyp', 'index.d.ts', 'index.mjs', 'native/addon.cc', 'csrc/include/velumor_stream.h',
                        'csrc/src/stream/c_api.cpp']) {
      assert.ok(listing.includes(file), file);
    }
    assert.ok(!listing.some((f) => f.startsWith('build/') || f.startsWith('test/')), 'no build outputs, no tests');
    assert.ok(!fs.existsSync(path.join(js, 'csrc')), 'the copied sources are gone again');
  });

  it('require(\'velumor\') loads the addon it built and converts as this tree does', () => {
    const result = probe("console.log(out(require('velumor')));");
    assert.equal(result.backend, 'native');
    assert.deepEqual(result.samples, expected);
  });

  it('import \'velumor\' gives the same', () => {
    const result = probe("import('velumor').then((v) => console.log(out(v)));");
    assert.equal(result.backend, 'native');
    assert.deepEqual(result.samples, expected);
  });

  it('require(\'velumor/wasm\') runs WebAssembly with the same samples', { skip: !wasmBuilt && 'dist/velumor_wasm.js is not built' }, () => {
    const result = probe("console.log(out(require('velumor/wasm')));");
    assert.equal(result.backend, 'wasm');
    assert.deepEqual(result.samples, expected);
  });

  it('where the addon cannot be built, the install goes on and WebAssembly serves', { skip: !wasmBuilt && 'dist/velumor_wasm.js is not built' }, () => {
    const app = path.join(dir, 'no-compiler');
    fs.mkdirSync(app);
    // Headers that are not there stand for any build failure.
    runNpm(['install', '--offline', '--no-audit', '--no-fund', tarball], app, { npm_config_nodedir: path.join(dir, 'none') });
    assert.ok(!fs.existsSync(path.join(app, 'node_modules', 'velumor', 'build', 'Release', 'velumor_native.node')));
    const result = probe("console.log(out(require('velumor')));", app);
    assert.equal(result.backend, 'wasm');
    assert.deepEqual(result.samples, expected);
  });
});
