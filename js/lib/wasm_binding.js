'use strict';
// The WebAssembly binding: the module is instantiated synchronously at
// require time (its code is inline and compiled without waiting), in Node
// and in a browser bundle alike. In Node, coefficient files are read from
// the host's file system; a browser has none to read.
const createVelumorWasm = require('../dist/velumor_wasm.js');
const { makeWasmBinding } = require('./wasm_binding_core.js');

function nodeFiles() {
  const fs = require('fs');
  const path = require('path');
  return {
    read(file) {
      try {
        return fs.readFileSync(file);
      } catch {
        return null;  // the C library reports the file it cannot read
      }
    },
    cwd: () => process.cwd(),
    resolve: (file) => path.resolve(file),
  };
}

const inNode = typeof process === 'object' && process.versions != null && process.versions.node != null;

// The factory fills the object it is given before it returns; its promise
// is not needed.
const wasm = {};
createVelumorWasm(wasm);

module.exports = makeWasmBinding(wasm, inNode ? nodeFiles() : undefined);
