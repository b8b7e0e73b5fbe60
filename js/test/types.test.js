'use strict';
// index.d.ts under the TypeScript compiler of devDependencies: the
// package's uses type-check, its misuses do not.
const assert = require('node:assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { it } = require('node:test');

const tsc = path.join(__dirname, '..', 'node_modules', 'typescript', 'bin', 'tsc');

it('index.d.ts types the API for TypeScript', { skip: !fs.existsSync(tsc) && 'typescript is not installed (npm install in js/)' }, () => {
  const run = spawnSync(process.execPath, [tsc, '-p', path.join(__dirname, 'types')], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stdout + run.stderr);
});
