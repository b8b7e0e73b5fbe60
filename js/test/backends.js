'use strict';
// The backends the tests run on: the native addon and the WebAssembly
// module, each skipped, with its reason, when it is not built or fails to load.
const fs = require('fs');
const path = require('path');

const js = path.join(__dirname, '..');

function load(name, built, open) {
  if (!fs.existsSync(path.join(js, built))) return { name, api: null, skip: `${built} is not built` };
  try {
    return { name, api: open(), skip: false };
  } catch (error) {
    return { name, api: null, skip: `${name} does not load: ${error.message}` };
  }
}

function backends() {
  const { makeApi } = require('../lib/api');
  return [
    load('native', 'build/Release/velumor_native.node', () => makeApi(require('../lib/native_binding'), 'native')),
    load('wasm', 'dist/velumor_wasm.js', () => require('../wasm')),
  ];
}

module.exports = { backends };
