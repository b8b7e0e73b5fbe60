'use strict';
// velumor: the native addon where it loads, WebAssembly otherwise.
const { makeApi } = require('./lib/api');

function loadNative() {
  try {
    return require('./lib/native_binding');
  } catch {
    return null;
  }
}

const native = loadNative();
module.exports = native ? makeApi(native, 'native') : require('./wasm');
