'use strict';
// Argument checks, done before any call reaches a binding: a TypeError for
// a value of the wrong kind, a RangeError for one out of range.

const { MIN_RATE, MAX_RATE, MAX_CHANNELS, MAX_FRAME_DURATION, MIN_TAPS, MAX_TAPS, MAX_FACTOR } = require('./limits');

function describe(value) {
  if (value === null) return 'null';
  if (typeof value === 'object' || typeof value === 'function') {
    return (value.constructor && value.constructor.name) || 'object';
  }
  return typeof value === 'string' ? 'string' : `${typeof value} ${String(value)}`;
}

function wholeNumber(value, name, low, high, what = '') {
  if (typeof value !== 'number') throw new TypeError(`${name}: expected a number, got ${describe(value)}`);
  if (!Number.isInteger(value) || value < low || value > high) {
    throw new RangeError(`${name}: expected a whole number${what} in ${low} .. ${high}, got ${value}`);
  }
  return value;
}

function rate(value, name) {
  return wholeNumber(value, name, MIN_RATE, MAX_RATE, ' of Hz');
}

function ratePair(inputRate, outputRate) {
  rate(inputRate, 'inputRate');
  rate(outputRate, 'outputRate');
  if (inputRate === outputRate) {
    throw new RangeError(`outputRate: must differ from inputRate, both are ${inputRate}`);
  }
}

// The options object itself: absent, or a plain object naming only known keys.
function options(value, known, name = 'options') {
  if (value === undefined || value === null) return {};
  if (typeof value !== 'object' || Array.isArray(value)) {
    throw new TypeError(`${name}: expected an object, got ${describe(value)}`);
  }
  for (const key of Object.keys(value)) {
    if (!known.includes(key)) {
      throw new TypeError(`${name}: unknown option '${key}' (known: ${known.join(', ')})`);
    }
  }
  return value;
}

const STREAM_OPTIONS = ['channels', 'builtin', 'frameDuration', 'taps', 'factor', 'coefficientFile'];

// The binding's stream config from the public arguments.
function streamConfig(inputRate, outputRate, given) {
  ratePair(inputRate, outputRate);
  const o = options(given, STREAM_OPTIONS);
  const config = {
    inputRate,
    outputRate,
    channels: 1,
    builtin: false,
    frameDuration: 0,
    taps: 0,
    factor: 0,
    coefficientFile: null,
  };
  if (o.channels !== undefined) config.channels = wholeNumber(o.channels, 'channels', 1, MAX_CHANNELS);
  if (o.builtin !== undefined) {
    if (typeof o.builtin !== 'boolean') throw new TypeError(`builtin: expected a boolean, got ${describe(o.builtin)}`);
    config.builtin = o.builtin;
  }
  if (o.frameDuration !== undefined) {
    const d = o.frameDuration;
    if (typeof d !== 'number') throw new TypeError(`frameDuration: expected a number, got ${describe(d)}`);
    if (!(d > 0 && d <= MAX_FRAME_DURATION)) {
      throw new RangeError(`frameDuration: expected seconds in (0, ${MAX_FRAME_DURATION}], got ${d}`);
    }
    config.frameDuration = d;
  }
  Object.assign(config, tapsAndFactor(o));
  if (o.coefficientFile !== undefined && o.coefficientFile !== null) {
    if (typeof o.coefficientFile !== 'string') {
      throw new TypeError(`coefficientFile: expected a string, got ${describe(o.coefficientFile)}`);
    }
    if (o.coefficientFile === '' || o.coefficientFile.includes('\0')) {
      throw new RangeError('coefficientFile: expected a file name, got an empty one or one with a NUL');
    }
    if (o.taps === undefined) throw new TypeError('coefficientFile: needs taps, the entries the file holds');
    config.coefficientFile = o.coefficientFile;
  }
  return config;
}

// taps and factor as the binding takes them: 0 where the library chooses.
function tapsAndFactor(o) {
  return {
    taps: o.taps === undefined ? 0 : wholeNumber(o.taps, 'taps', MIN_TAPS, MAX_TAPS),
    factor: o.factor === undefined ? 0 : wholeNumber(o.factor, 'factor', 1, MAX_FACTOR),
  };
}

function samples(value, channels, name = 'samples') {
  if (!(value instanceof Int16Array) && !(value instanceof Float32Array)) {
    throw new TypeError(`${name}: expected an Int16Array or a Float32Array, got ${describe(value)}`);
  }
  if (value.length % channels !== 0) {
    throw new RangeError(`${name}: ${value.length} values are not a whole number of ${channels}-channel frames`);
  }
  return value;
}

function typedArray(value, type, name) {
  if (!(value instanceof type)) throw new TypeError(`${name}: expected a ${type.name}, got ${describe(value)}`);
  return value;
}

module.exports = { ratePair, options, streamConfig, tapsAndFactor, samples, typedArray };
