'use strict';
// Streams on worker threads: each worker loads the backend itself and
// converts its own stream while the other converts, with the same bits as
// the main thread.
const assert = require('node:assert/strict');
const path = require('path');
const { describe, it } = require('node:test');
const { Worker } = require('node:worker_threads');

const { backends } = require('./backends');
const signals = require('./signals');

const WORKER = `
const { parentPort, workerData } = require('node:worker_threads');
const { backends } = require(workerData.backends);
const api = backends().find((b) => b.name === workerData.backend).api;
const { input, from, to, chunk, rounds } = workerData;
let output;
for (let round = 0; round < rounds; ++round) {
  const resampler = new api.Resampler(from, to);
  const parts = [];
  for (let at = 0; at < input.length; at += chunk) parts.push(...resampler.process(input.subarray(at, at + chunk)));
  parts.push(...resampler.finish());
  output = Int16Array.from(parts);
}
parentPort.postMessage(output);
`;

function convertOnWorker(backend, job) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(WORKER, {
      eval: true,
      workerData: { ...job, backend, backends: path.join(__dirname, 'backends.js') },
    });
    worker.once('message', resolve);
    worker.once('error', reject);
  });
}

for (const backend of backends()) {
  describe(`${backend.name}: worker threads`, { skip: backend.skip }, () => {
    it('two workers convert two streams at once, each as the main thread does', async () => {
      const speech = signals.speech();
      const jobs = [
        { input: speech, from: 22050, to: 8000, chunk: 441, rounds: 20 },
        { input: signals.tones(24000, 2), from: 24000, to: 8000, chunk: 480, rounds: 20 },
      ];
      const outputs = await Promise.all(jobs.map((job) => convertOnWorker(backend.name, job)));
      jobs.forEach((job, k) => {
        assert.deepEqual(outputs[k], backend.api.resample(job.input, job.from, job.to), `job ${k}`);
      });
    });
  });
}
