'use strict';
// The voice-bot example runs end to end over its loopback WebSocket.
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { it } = require('node:test');

const example = path.join(__dirname, '..', '..', 'examples', 'js');
const installed = fs.existsSync(path.join(example, 'node_modules', 'ws'));

it('examples/js/voice_bot.js answers in packets equal to the whole conversion',
   { skip: !installed && 'examples/js has no node_modules (npm install there)' }, () => {
     const output = execFileSync(process.execPath, [path.join(example, 'voice_bot.js')], { encoding: 'utf8' });
     assert.match(output, /every packet arrived, and the answer equals the whole voice resampled at once: yes/);
     assert.match(output, /bot -> caller: 4\.370625 s in 219 packets/);
   });
