'use strict';
// Where Resampler.process puts its 16-bit output when the binding can write
// into an array it is given (processInto): views cut in turn from a shared
// ArrayBuffer, as Node cuts its small Buffers from a pool. A new
// ArrayBuffer per chunk costs more than converting a 20 ms chunk: V8 takes
// each from malloc and frees it on a background thread, which then contends
// with the next allocation. Outputs that may exceed LARGEST_POOLED values
// get an array of their own. Like Node's pool, the shared buffer is marked
// untransferable: a transfer list copies it instead of detaching every
// output in it. Only the addon, so only Node, gets here.

const POOL_VALUES = 16384;  // 32 KB
const LARGEST_POOLED = 2048;

// process(handle, samples) of the binding, its outputs taken from a pool.
function pooledProcess(binding) {
  const { markAsUntransferable } = require('node:worker_threads');
  const { process, processInto } = binding;  // the addon's functions take no `this`
  const newPool = () => {
    const buffer = new ArrayBuffer(2 * POOL_VALUES);
    markAsUntransferable(buffer);
    return buffer;
  };
  let pool = newPool();
  let used = 0;  // values
  return (handle, samples) => {
    if (pool.byteLength === 0) {  // detached all the same, by ArrayBuffer.prototype.transfer
      pool = newPool();
      used = 0;
    }
    let written = processInto(handle, samples, pool, used);
    if (written < 0) {  // no room in the pool's rest: nothing was converted
      if (-written > LARGEST_POOLED) return process(handle, samples);
      pool = newPool();
      used = 0;
      written = processInto(handle, samples, pool, 0);
    }
    const output = new Int16Array(pool, 2 * used, written);
    used += (written + 3) & ~3;  // each output starts 8-byte aligned
    return output;
  };
}

module.exports = { pooledProcess, POOL_VALUES, LARGEST_POOLED };
