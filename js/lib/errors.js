'use strict';
// VelumorError: what the C library reports, with its status number. One
// class for every backend, so `instanceof` holds whichever one threw.

class VelumorError extends Error {
  constructor(message, code) {
    super(message);
    this.name = 'VelumorError';
    this.code = code;
  }
}

// The C statuses (velumor_status), for callers that test .code.
const STATUS = Object.freeze({
  ARGUMENT: -1,
  RATE: -2,
  CHANNELS: -3,
  FRAME: -4,
  FILE: -5,
  DESIGN: -6,
  OUTPUT_SIZE: -7,
  FINISHED: -8,
  MEMORY: -9,
});

// What a binding threw, as the API throws it: its status errors (numeric
// .code) become VelumorError; anything else passes through.
function fromBinding(error) {
  if (error && typeof error.code === 'number' && !(error instanceof VelumorError)) {
    return new VelumorError(error.message, error.code);
  }
  return error;
}

// Runs a binding call, its errors through fromBinding.
function callBinding(fn) {
  try {
    return fn();
  } catch (error) {
    throw fromBinding(error);
  }
}

module.exports = { VelumorError, STATUS, fromBinding, callBinding };
