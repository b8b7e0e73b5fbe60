'use strict';
// G.711 against the reference codes in tests/fixtures/g711: every one of
// the 65,536 samples encoded, every one of the 256 codes decoded.
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { describe, it } = require('node:test');

const { backends } = require('./backends');

const FIXTURES = path.join(__dirname, '..', '..', 'tests', 'fixtures', 'g711');
const everySample = Int16Array.from({ length: 65536 }, (_, k) => k - 32768);
const everyCode = Uint8Array.from({ length: 256 }, (_, k) => k);

function decodedFixture(law) {
  const lines = fs.readFileSync(path.join(FIXTURES, `${law}_decode.txt`), 'utf8').trim().split('\n');
  return Int16Array.from(lines, (line) => Number(line.split(' ')[1]));
}

for (const backend of backends()) {
  describe(`${backend.name}: G.711`, { skip: backend.skip }, () => {
    const api = backend.api;
    for (const law of ['ulaw', 'alaw']) {
      it(`${law}: every sample encodes to the reference code`, () => {
        const codes = api[`${law}Encode`](everySample);
        assert.ok(codes instanceof Uint8Array);
        assert.deepEqual(Buffer.from(codes.buffer, codes.byteOffset, codes.length),
                         fs.readFileSync(path.join(FIXTURES, `${law}_encode.bin`)));
      });

      it(`${law}: every code decodes to the reference sample, from a Buffer too`, () => {
        const expected = decodedFixture(law);
        assert.deepEqual(api[`${law}Decode`](everyCode), expected);
        assert.deepEqual(api[`${law}Decode`](Buffer.from(everyCode)), expected);
        assert.deepEqual(api[`${law}Decode`](new Uint8Array(0)), new Int16Array(0));
      });
    }
  });
}
