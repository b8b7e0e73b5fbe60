'use strict';
// A voice bot on a telephone media stream, both ends in one process over
// 127.0.0.1. The "call" (a WebSocket server) sends the caller's speech as
// 20 ms packets of 8000 Hz mu-law, JSON `media` events with base64 payloads,
// as telephony media streams carry it. The bot (a client) listens, and
// answers with speech its voice makes at 24000 Hz, resampled to 8000 Hz
// chunk by chunk as the voice produces it, mu-law coded and cut into the
// same 20 ms packets. Prints the packets' sizes, the audio each way and
// what one answer packet costs the bot.
//
//   cd examples/js && npm install && node voice_bot.js [SPEECH.wav]
const fs = require('fs');
const path = require('path');
const { performance } = require('perf_hooks');
const { WebSocketServer, WebSocket } = require('ws');
const velumor = require('velumor');

const PACKET = 160;  // 20 ms at 8000 Hz: one mu-law byte a sample
const SPEECH = process.argv[2] || path.join(__dirname, '..', '..', 'samples', 'speech-22050.wav');

function readWav(file) {
  const bytes = fs.readFileSync(file);
  const rate = bytes.readUInt32LE(24);
  for (let at = 12; at + 8 <= bytes.length; at += 8 + bytes.readUInt32LE(at + 4)) {
    if (bytes.toString('ascii', at, at + 4) === 'data') {
      const data = bytes.subarray(at + 8, at + 8 + bytes.readUInt32LE(at + 4));
      return { rate, samples: Int16Array.from({ length: data.length / 2 }, (_, i) => data.readInt16LE(2 * i)) };
    }
  }
  throw new Error(`${file}: no data chunk`);
}

const media = (codes) => JSON.stringify({ event: 'media', media: { payload: Buffer.from(codes).toString('base64') } });
const packets = (codes) => Array.from({ length: Math.ceil(codes.length / PACKET) },
                                      (_, k) => codes.subarray(k * PACKET, (k + 1) * PACKET));

// The call: sends the caller's 8000 Hz speech paced at real time ×
// `speedUp`, then collects the bot's answer until the bot hangs up.
function startCall(caller, speedUp) {
  const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  const answer = [];
  const done = new Promise((resolve) => {
    server.on('connection', (socket) => {
      const queue = packets(velumor.ulawEncode(caller));
      const timer = setInterval(() => {
        if (queue.length === 0) {
          clearInterval(timer);
          socket.send(JSON.stringify({ event: 'stop' }));
          return;
        }
        socket.send(media(queue.shift()));
      }, 20 / speedUp);
      socket.on('message', (data) => {
        const message = JSON.parse(data);
        if (message.event === 'media') answer.push(Buffer.from(message.media.payload, 'base64'));
      });
      socket.on('close', () => {
        clearInterval(timer);
        server.close();
        resolve(velumor.ulawDecode(Buffer.concat(answer)));
      });
    });
  });
  return new Promise((resolve) => server.on('listening', () => resolve({ port: server.address().port, done })));
}

// The bot's voice: 24000 Hz speech, produced in chunks of uneven length
// as a speech synthesiser would hand them over.
function* voice(speech24k) {
  for (let at = 0, k = 0; at < speech24k.length; ++k) {
    const size = 1000 + ((k * 7919) % 5000);
    yield speech24k.subarray(at, at + size);
    at += size;
  }
}

async function bot(port, speech24k) {
  const socket = new WebSocket(`ws://127.0.0.1:${port}`);
  // Listening from the start: packets may arrive with the handshake itself.
  const heard = [];
  const stopped = new Promise((resolve, reject) => {
    socket.on('message', (data) => {
      const message = JSON.parse(data);
      if (message.event === 'media') heard.push(Buffer.from(message.media.payload, 'base64'));
      if (message.event === 'stop') resolve();
    });
    socket.once('error', reject);
  });
  const stats = { packets: 0, messageBytes: 0, seconds: 0 };
  let pending = new Uint8Array(0);
  const resampler = new velumor.Resampler(24000, 8000);

  // Resamples and codes a chunk of the voice, and sends every whole packet.
  const say = (chunk, last) => {
    const start = performance.now();
    const codes = velumor.ulawEncode(last ? resampler.finish() : resampler.process(chunk));
    const all = new Uint8Array(pending.length + codes.length);
    all.set(pending);
    all.set(codes, pending.length);
    const whole = last ? all.length : all.length - (all.length % PACKET);
    const messages = packets(all.subarray(0, whole)).map(media);
    pending = all.slice(whole);
    stats.seconds += (performance.now() - start) / 1000;
    for (const message of messages) {
      stats.packets += 1;
      stats.messageBytes += message.length;
      socket.send(message);
    }
  };

  await stopped;
  for (const chunk of voice(speech24k)) say(chunk, false);
  say(null, true);
  resampler.close();
  socket.close();
  return { heard: Buffer.concat(heard), stats };
}

async function main() {
  const { rate, samples } = readWav(SPEECH);
  const caller = velumor.resample(samples, rate, 8000);
  const speech24k = velumor.resample(samples, rate, 24000);  // stands in for the bot's voice
  const { port, done } = await startCall(caller, 20);
  const { heard, stats } = await bot(port, speech24k);
  const answer = await done;

  const sample = media(new Uint8Array(PACKET));
  console.log(`velumor ${velumor.backend}, WebSocket on 127.0.0.1:${port}`);
  console.log(`packet: ${PACKET} mu-law bytes = 20 ms at 8000 Hz, ${Buffer.from(new Uint8Array(PACKET)).toString('base64').length} ` +
              `base64 characters, ${sample.length} bytes of JSON`);
  console.log(`caller -> bot: ${heard.length / 8000} s in ${Math.ceil(heard.length / PACKET)} packets (sent ${caller.length / 8000} s)`);
  console.log(`bot -> caller: ${answer.length / 8000} s in ${stats.packets} packets, ${stats.messageBytes} bytes of JSON ` +
              `(voice ${(speech24k.length / 24000).toFixed(3)} s at 24000 Hz)`);
  // Chunked as the voice came, the answer is still the whole voice resampled;
  // the bot heard every packet of the caller.
  const whole = velumor.ulawDecode(velumor.ulawEncode(velumor.resample(speech24k, 24000, 8000)));
  const equal = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
  const same = equal(whole, answer) && equal(heard, velumor.ulawEncode(caller));
  console.log(`every packet arrived, and the answer equals the whole voice resampled at once: ${same ? 'yes' : 'NO'}`);
  console.log(`bot's cost per answer packet (resample, mu-law, base64, JSON): ${(stats.seconds / stats.packets * 1e6).toFixed(1)} us`);
  return same;
}

main().then((same) => process.exit(same ? 0 : 1), (error) => {
  console.error(error);
  process.exit(1);
});
