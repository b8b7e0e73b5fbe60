'use strict';
// velumor: the native addon where it loads, WebAssembly otherwise.
const { makeApi } = require('./lib/api');

function load() {
  let nativeBinding;
  try {
    nativeBinding = require('./lib/native_binding');
  } catch (nativeError) {
    try {
      return require('./wasm');
    } catch (wasmError) {
      throw new Error(`velumor: neither backend loads: the native addon (${nativeError.message}), ` +
                      `WebAssembly (${wasmError.message})`);
    }
  }
  return makeApi(nativeBinding, 'native');
}

module.exports = load();
