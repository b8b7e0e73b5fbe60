'use strict';
// The ranges the library takes, as include/velumor_limits.h sets them (a
// test holds the two together).
module.exports = Object.freeze({
  MIN_RATE: 1,
  MAX_RATE: 1000000,
  MAX_CHANNELS: 256,
  MAX_FRAME_DURATION: 10,
  MIN_TAPS: 3,
  MAX_TAPS: 1000000,
  MAX_FACTOR: 1024,
});
