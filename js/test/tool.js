'use strict';
// The velumor tool built by CMake (its path in VELUMOR_TOOL): the reference
// the bindings are compared with, through pipes of raw 16-bit PCM.
const { spawnSync } = require('child_process');
const fs = require('fs');

const TOOL = process.env.VELUMOR_TOOL || '';
const toolSkip = TOOL && fs.existsSync(TOOL) ? false : 'VELUMOR_TOOL does not name the built velumor tool';

function run(args, input) {
  const result = spawnSync(TOOL, args, { input, maxBuffer: 1 << 28 });
  if (result.status !== 0) {
    throw new Error(`velumor ${args.join(' ')}: exit ${result.status}: ${result.stderr}`);
  }
  return result.stdout;
}

// What `velumor convert` makes of interleaved samples.
function convert(samples, inputRate, outputRate, { channels = 1, builtin = false, taps, factor, file } = {}) {
  const args = ['convert', '-', '-', '--quiet', '--raw-rate', String(inputRate),
                '--raw-channels', String(channels), '--rate', String(outputRate), '--type', 'raw'];
  if (builtin) args.push('--builtin');
  if (file) args.push('--filter', file);
  if (taps !== undefined) args.push('--taps', String(taps));
  if (factor !== undefined) args.push('--factor', String(factor));
  const bytes = run(args, Buffer.from(samples.buffer, samples.byteOffset, samples.byteLength));
  const output = new Int16Array(bytes.length / 2);
  for (let i = 0; i < output.length; ++i) output[i] = bytes.readInt16LE(2 * i);
  return output;
}

// Writes the designed filter of a pair as a coefficient file.
function design(inputRate, outputRate, file) {
  run(['design', '--from', String(inputRate), '--to', String(outputRate), '--out', file]);
}

module.exports = { toolSkip, convert, design };
