'use strict';
// Serves the page, the WebAssembly build and the speech sample on
// 127.0.0.1, opens the page in headless Chromium and waits for what it
// posts back.
//   node js/browser/run_chromium.js check REFERENCE.raw   exit 1 unless the
//        page's output has the bytes of REFERENCE.raw (16-bit little-endian)
//   node js/browser/run_chromium.js bench                 prints x real time
// CHROMIUM names the browser (default: chromium).
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const root = path.resolve(__dirname, '..', '..');
const [mode, reference] = process.argv.slice(2);
const TIMEOUT_MS = 300000;
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wav': 'audio/wav' };
// Only what the page loads is served.
const SERVED = ['/js/browser/', '/js/dist/velumor_wasm.js', '/js/lib/wasm_binding_core.js',
  '/js/bench/speed_core.js', '/samples/speech-22050.wav'];

// Reports once, then ends the browser and removes its profile when it has
// exited.
let done = false;
function finish(code, message) {
  if (done) return;
  done = true;
  console.log(message);
  process.exitCode = code;
  server.close();
  if (browser && browser.exitCode === null) {
    browser.once('exit', cleanUp);
    browser.kill();
  } else {
    cleanUp();
  }
}

function cleanUp() {
  fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  process.exit();
}

function received(body) {
  if (mode === 'bench') {
    for (const { pair, realTime } of JSON.parse(body.toString())) {
      console.log(`chromium wasm ${pair}: ${Math.round(realTime)} x real time`);
    }
    return finish(0, 'chromium: done');
  }
  const expected = fs.readFileSync(reference);
  if (body.equals(expected)) return finish(0, `chromium: same bytes as the reference (${body.length / 2} samples)`);
  let first = 0;
  while (first < Math.min(body.length, expected.length) && body[first] === expected[first]) ++first;
  return finish(1, `chromium: output differs: ${body.length / 2} samples against ${expected.length / 2}, ` +
    `first difference at sample ${Math.floor(first / 2)}`);
}

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  if (request.method === 'POST') {
    const parts = [];
    request.on('data', (part) => parts.push(part));
    request.on('end', () => {
      response.end();
      const body = Buffer.concat(parts);
      if (url.pathname === '/result') received(body);
      else finish(1, `chromium: the page failed: ${body.toString()}`);
    });
    return;
  }
  if (!SERVED.some((p) => url.pathname === p || (p.endsWith('/') && url.pathname.startsWith(p)))) {
    response.writeHead(404);
    return response.end();
  }
  const file = path.join(root, path.normalize(url.pathname));
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404);
      return response.end();
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    response.end(data);
  });
});

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velumor-chromium-'));
let browser = null;
server.listen(0, '127.0.0.1', () => {
  const page = `http://127.0.0.1:${server.address().port}/js/browser/index.html?mode=${mode}`;
  // --no-sandbox: Chromium's sandbox refuses to run as root, as CI does.
  browser = spawn(process.env.CHROMIUM || 'chromium', ['--headless', '--no-sandbox', '--disable-gpu',
    '--no-first-run', `--user-data-dir=${profile}`, page], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  browser.stderr.on('data', (d) => { log += d; });
  browser.on('exit', (code) => finish(1, `chromium: exited (${code}) before the page reported\n${log}`));
  browser.on('error', (error) => finish(1, `chromium: ${error.message}`));
});
setTimeout(() => finish(1, 'chromium: no result within the time allowed'), TIMEOUT_MS).unref();
