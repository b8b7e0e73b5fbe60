'use strict';
// The WebAssembly binding for Node.js: the module is instantiated
// synchronously at require time (its code is inline and compiled without
// waiting), and coefficient files are read from the host's file system.
const fs = require('fs');
const path = require('path');
const createVelumorWasm = require('../dist/velumor_wasm.js');
const { makeWasmBinding } = require('./wasm_binding_core.js');

// With synchronous compilation the factory fills the object it is given
// before it returns; its promise is not needed.
const wasm = {};
createVelumorWasm(wasm);

function read(file) {
  try {
    return fs.readFileSync(file);
  } catch {
    return null;  // the C library reports the file it cannot read
  }
}

module.exports = makeWasmBinding(wasm, { read, cwd: () => process.cwd(), resolve: (file) => path.resolve(file) });
