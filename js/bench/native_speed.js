'use strict';
// The native addon's Resampler.process beside the C stream library on the
// same job: 20 s of a speech-band signal in 20 ms chunks, per pair, each
// chunk's output a new array (allocated in C) that the caller keeps. Each
// round runs every entry on both sides (so a slow spell of the shared
// machine falls on all alike), each side PASSES times over, warm, keeping
// its best pass; the median round is reported. Then the cost of one call
// that converts nothing, the binding's own share of every call, and one
// job against two at once on two worker threads (no lock between them).
// Usage: node js/bench/native_speed.js [BUILD_DIR]   (a CMake build, default build)
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { performance } = require('perf_hooks');
const { Worker } = require('worker_threads');

const { makeApi } = require('../lib/api');
const api = makeApi(require('../lib/native_binding'), 'native');

const ROOT = path.join(__dirname, '..', '..');
const BUILD = path.resolve(process.argv[2] || path.join(ROOT, 'build'));
const SECONDS = 20;
const ROUNDS = 9;
const PASSES = 5;
const WORKER_REPEATS = 10;  // each worker converts the signal this many times over
const ENTRIES = [
  { from: 22050, to: 8000, builtin: false },
  { from: 22050, to: 8000, builtin: true },
  { from: 8000, to: 22050, builtin: true },
  { from: 24000, to: 8000, builtin: false },
];

// Formant-like tones under a syllable envelope, with a little noise.
function speechBand(rate) {
  const x = new Int16Array(rate * SECONDS);
  let seed = 1;
  for (let i = 0; i < x.length; ++i) {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    const t = i / rate;
    const envelope = 0.55 + 0.45 * Math.sin(2 * Math.PI * 4 * t);
    const tones = 6000 * Math.sin(2 * Math.PI * 220 * t) + 4000 * Math.sin(2 * Math.PI * 710 * t) +
                  2500 * Math.sin(2 * Math.PI * 1220 * t) + 1200 * Math.sin(2 * Math.PI * 2600 * t);
    x[i] = Math.round(tones * envelope + ((seed >>> 16) & 0x3ff) - 512);
  }
  return x;
}

function buildCProgram() {
  const out = path.join(BUILD, 'js-bench');
  const program = path.join(out, 'stream_chunks');
  const library = path.join(BUILD, 'src', 'stream');
  fs.mkdirSync(out, { recursive: true });
  execFileSync('cc', ['-O2', '-std=c99', '-I', path.join(ROOT, 'include'), path.join(__dirname, 'stream_chunks.c'),
                      '-L', library, `-Wl,-rpath,${library}`, '-lVelumorStream', '-o', program]);
  return program;
}

// Seconds of the best of PASSES passes, each on a new Resampler.
function timeNative(e, input, chunk) {
  let best = Infinity;
  for (let pass = 0; pass < PASSES; ++pass) {
    const resampler = new api.Resampler(e.from, e.to, { builtin: e.builtin });
    const start = performance.now();
    for (let at = 0; at < input.length; at += chunk) resampler.process(input.subarray(at, at + chunk));
    resampler.finish();
    best = Math.min(best, (performance.now() - start) / 1000);
    resampler.close();
  }
  return best;
}

function timeC(program, e, input, chunk) {
  const args = [String(e.from), String(e.to), String(chunk), String(PASSES), ...(e.builtin ? ['builtin'] : [])];
  const bytes = Buffer.from(input.buffer, input.byteOffset, input.byteLength);
  const passes = execFileSync(program, args, { input: bytes, encoding: 'utf8', maxBuffer: 1 << 20 });
  return Math.min(...passes.trim().split('\n').map(Number));
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Wall seconds for `count` workers each converting the job once, at once.
async function onWorkers(count, job) {
  const code = `
    const { parentPort, workerData: w } = require('worker_threads');
    const { makeApi } = require(w.api);
    const api = makeApi(require(w.binding), 'native');
    const r = new api.Resampler(w.from, w.to);
    parentPort.once('message', () => {
      for (let k = 0; k < w.repeats; ++k) {
        for (let at = 0; at < w.input.length; at += w.chunk) r.process(w.input.subarray(at, at + w.chunk));
      }
      r.finish();
      parentPort.postMessage('done');
    });
    parentPort.postMessage('ready');`;
  const workerData = { api: require.resolve('../lib/api'), binding: require.resolve('../lib/native_binding'),
                       from: job.from, to: job.to, input: job.input, chunk: job.chunk, repeats: WORKER_REPEATS };
  const workers = Array.from({ length: count }, () => new Worker(code, { eval: true, workerData }));
  const next = (w) => new Promise((resolve, reject) => {
    w.once('message', resolve);
    w.once('error', reject);
  });
  await Promise.all(workers.map(next));  // loaded, waiting for the start
  const finished = workers.map(next);
  const start = performance.now();
  for (const w of workers) w.postMessage('go');
  await Promise.all(finished);
  const seconds = (performance.now() - start) / 1000;
  await Promise.all(workers.map((w) => w.terminate()));
  return seconds;
}

async function main() {
  if (!fs.existsSync(path.join(BUILD, 'src', 'stream'))) {
    console.error(`native_speed: ${BUILD} is not a CMake build of the project`);
    process.exit(2);
  }
  const program = buildCProgram();
  const jobs = ENTRIES.map((e) => ({ ...e, input: speechBand(e.from), chunk: Math.round(e.from * 0.02), c: [], js: [] }));
  for (let round = 0; round < ROUNDS; ++round) {
    for (const job of jobs) {
      job.c.push(timeC(program, job, job.input, job.chunk));
      job.js.push(timeNative(job, job.input, job.chunk));
    }
  }
  console.log(`${SECONDS} s in 20 ms chunks, best of ${PASSES} passes, median of ${ROUNDS} rounds`);
  console.log('pair                      C x real time   native x real time   native / C   per chunk: C us, native us');
  for (const job of jobs) {
    const c = median(job.c);
    const js = median(job.js);
    const chunks = Math.ceil(job.input.length / job.chunk);
    const name = `${job.from} -> ${job.to} ${job.builtin ? 'built-in' : 'designed'}`;
    console.log(`${name.padEnd(26)}${(SECONDS / c).toFixed(0).padStart(14)}${(SECONDS / js).toFixed(0).padStart(21)}` +
                `${(c / js).toFixed(2).padStart(13)}${(c / chunks * 1e6).toFixed(2).padStart(18)},` +
                `${(js / chunks * 1e6).toFixed(2).padStart(8)}`);
  }

  // A call that converts nothing: argument checks, the binding's crossing
  // and the output's view, all a chunk's call costs beyond the C library.
  const resampler = new api.Resampler(22050, 8000);
  const empty = new Int16Array(0);
  const calls = 200000;
  const costs = [];
  for (let round = 0; round < ROUNDS; ++round) {
    const start = performance.now();
    for (let i = 0; i < calls; ++i) resampler.process(empty);
    costs.push((performance.now() - start) / calls * 1e6);
  }
  console.log(`per call, empty chunk: ${median(costs).toFixed(0)} ns (median of ${ROUNDS} x ${calls} calls)`);

  const job = jobs[0];
  const one = [];
  const two = [];
  for (let round = 0; round < ROUNDS; ++round) {
    one.push(await onWorkers(1, job));
    two.push(await onWorkers(2, job));
  }
  console.log(`worker threads, ${job.from} -> ${job.to} designed, ${SECONDS * WORKER_REPEATS} s each: ` +
              `one worker ${median(one).toFixed(3)} s, ` +
              `two at once ${median(two).toFixed(3)} s (${(2 * median(one) / median(two)).toFixed(2)} x the throughput)`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
