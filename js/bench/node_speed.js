'use strict';
// The WebAssembly build's x real time in Node (js/bench/speed_core.js).
// Usage: node js/bench/node_speed.js
const binding = require('../lib/wasm_binding.js');
const { measure } = require('./speed_core.js');
const { performance } = require('perf_hooks');

for (const { pair, realTime } of measure(binding, () => performance.now())) {
  console.log(`node wasm ${pair}: ${Math.round(realTime)} x real time`);
}
