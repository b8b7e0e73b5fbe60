'use strict';
// velumor/wasm: the same API over the WebAssembly module, whatever loads.
const { makeApi } = require('./lib/api');

module.exports = makeApi(require('./lib/wasm_binding'), 'wasm');
