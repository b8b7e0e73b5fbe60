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

// Runs a binding call, turning the binding's status errors (numeric .code)
// into VelumorError; anything else passes through.
function callBinding(fn) {
  try {
    return fn();
  } catch (error) {
    if (error && typeof error.code === 'number' && !(error instanceof VelumorError)) {
      throw new VelumorError(error.message, error.code);
    }
    throw error;
  }
}

module.exports = { VelumorError, STATUS, callBinding };
