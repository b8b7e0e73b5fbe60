'use strict';
// Converts the bundled speech sample from 22050 Hz to 8000 Hz in 20 ms
// chunks with the WebAssembly build and posts the output's bytes (16-bit
// little-endian) to /result; with ?mode=bench it posts the speed figures
// instead. Failures go to /error, so the check never waits in vain.
(async function () {
  const status = document.getElementById('status');
  const post = (where, body) => fetch(where, { method: 'POST', body });
  try {
    // Loaded as in Node: the factory fills the object it is given before it
    // returns, the module being compiled synchronously (its promise is not
    // needed).
    const wasm = {};
    createVelumorWasm(wasm);
    const binding = velumorWasmBindingCore.makeWasmBinding(wasm);
    if (new URLSearchParams(location.search).get('mode') === 'bench') {
      const figures = velumorSpeed.measure(binding, () => performance.now());
      status.textContent = JSON.stringify(figures);
      await post('/result', JSON.stringify(figures));
      return;
    }
    const response = await fetch('/samples/speech-22050.wav');
    const { rate, samples } = velumorWav.readPcm16Wav(new Uint8Array(await response.arrayBuffer()));
    const handle = binding.createStream({ inputRate: rate, outputRate: 8000, channels: 1, builtin: false,
      frameDuration: 0, taps: 0, factor: 0, coefficientFile: null });
    const parts = [];
    const chunk = Math.round(rate * 0.02);
    for (let at = 0; at < samples.length; at += chunk) {
      parts.push(binding.process(handle, samples.subarray(at, at + chunk)));
    }
    parts.push(binding.finish(handle));
    binding.destroy(handle);
    const output = new Int16Array(parts.reduce((n, p) => n + p.length, 0));
    parts.reduce((at, p) => { output.set(p, at); return at + p.length; }, 0);
    // Little-endian bytes, whatever the machine's order.
    const bytes = new Uint8Array(output.length * 2);
    const view = new DataView(bytes.buffer);
    output.forEach((v, i) => view.setInt16(2 * i, v, true));
    status.textContent = `converted: ${output.length} samples`;
    await post('/result', bytes);
  } catch (error) {
    status.textContent = String(error);
    await post('/error', String(error && error.stack ? error.stack : error));
  }
})();
