'use strict';
// The public API, written once over a binding (the Node-API addon or the
// WebAssembly module; both export the same functions). Arguments are
// checked here, Float32 samples converted here, and the binding's status
// errors become VelumorError.

const checks = require('./checks');
const { VelumorError, STATUS, fromBinding, callBinding } = require('./errors');
const { floatToInt16, int16ToFloat, concatInt16 } = require('./samples');
const { makeResampleStream } = require('./resample_stream');
const { pooledProcess } = require('./output_pool');

function makeApi(binding, backend) {
  // A binding without processInto gives each output its own new array.
  const processInt16 = typeof binding.processInto === 'function'
    ? pooledProcess(binding)
    : (handle, samples) => binding.process(handle, samples);

  class Resampler {
    #handle;
    #channels;
    #inputRate;
    #outputRate;
    #float = false;  // the type of the last process() call
    #closed = false;

    constructor(inputRate, outputRate, options) {
      const config = checks.streamConfig(inputRate, outputRate, options);
      this.#handle = callBinding(() => binding.createStream(config));
      this.#channels = config.channels;
      this.#inputRate = inputRate;
      this.#outputRate = outputRate;
    }

    get inputRate() { return this.#inputRate; }
    get outputRate() { return this.#outputRate; }
    get channels() { return this.#channels; }

    // Converts the next chunk; returns the output it completes, of its type.
    // The most frequent call, so written out without callBinding's closure.
    process(samples) {
      if (this.#closed) this.#open('process');
      checks.samples(samples, this.#channels);
      const float = samples instanceof Float32Array;
      const input = float ? floatToInt16(samples) : samples;
      let output;
      try {
        output = processInt16(this.#handle, input);
      } catch (error) {
        throw fromBinding(error);
      }
      this.#float = float;
      return float ? int16ToFloat(output) : output;
    }

    // Ends the stream: the rest of the output, of the last chunk's type.
    finish() {
      this.#open('finish');
      const output = callBinding(() => binding.finish(this.#handle));
      return this.#float ? int16ToFloat(output) : output;
    }

    // Makes the stream as new, for another stream of the same kind.
    reset() {
      this.#open('reset');
      callBinding(() => binding.reset(this.#handle));
      this.#float = false;
    }

    get latency() {
      this.#open('latency');
      return callBinding(() => binding.latency(this.#handle));
    }

    get offset() {
      this.#open('offset');
      return callBinding(() => binding.offset(this.#handle));
    }

    // Releases the stream now rather than at garbage collection; idempotent.
    close() {
      if (this.#closed) return;
      callBinding(() => binding.destroy(this.#handle));
      this.#closed = true;
    }

    #open(what) {
      if (this.#closed) throw new Error(`Resampler.${what}: the Resampler is closed`);
    }
  }

  // The whole of `samples` converted: what one Resampler gives for it as
  // its only chunk.
  function resample(samples, inputRate, outputRate, options) {
    const config = checks.streamConfig(inputRate, outputRate, options);
    checks.samples(samples, config.channels);
    const float = samples instanceof Float32Array;
    const input = float ? floatToInt16(samples) : samples;
    const handle = callBinding(() => binding.createStream(config));
    try {
      const body = callBinding(() => binding.process(handle, input));
      const output = concatInt16(body, callBinding(() => binding.finish(handle)));
      return float ? int16ToFloat(output) : output;
    } finally {
      binding.destroy(handle);
    }
  }

  function designFilter(inputRate, outputRate, options) {
    checks.ratePair(inputRate, outputRate);
    const { taps, factor } = checks.tapsAndFactor(checks.options(options, ['taps', 'factor']));
    return callBinding(() => binding.designFilter(inputRate, outputRate, taps, factor));
  }

  const codec = (name, type, argument) => (values) => {
    checks.typedArray(values, type, argument);
    return binding[name](values);
  };

  return {
    backend,
    Resampler,
    resample,
    designFilter,
    ulawEncode: codec('ulawEncode', Int16Array, 'samples'),
    ulawDecode: codec('ulawDecode', Uint8Array, 'codes'),
    alawEncode: codec('alawEncode', Int16Array, 'samples'),
    alawDecode: codec('alawDecode', Uint8Array, 'codes'),
    createResampleStream: (inputRate, outputRate, options) =>
      makeResampleStream(new Resampler(inputRate, outputRate, options)),
    VelumorError,
    STATUS,
  };
}

module.exports = { makeApi };
