'use strict';
// The binding contract over the emscripten module of the stream library
// (js/dist/velumor_wasm.js), free of Node.js so that a browser can load it
// with a <script> tag as well: samples are copied into the module's memory,
// converted there, and copied out into new arrays.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.velumorWasmBindingCore = factory();
})(typeof self !== 'undefined' ? self : this, function () {
  const FIGURES = ['taps', 'factor', 'filterRate', 'cutoffHz', 'kaiserBeta', 'frameDuration',
    'passbandEdgeHz', 'passbandDeviationDb', 'stopbandEdgeHz', 'worstComponentDb'];
  const OUTPUT_SIZE = -7;

  // wasm: the module's object once instantiated. files (optional):
  // { read(path) -> Uint8Array or null, cwd() -> string, resolve(path) ->
  // absolute path }, so that a
  // coefficient file on the host can be handed to the C library in memory.
  function makeWasmBinding(wasm, files) {
    // Heap views are replaced when memory grows: read them after each call.
    const heap16 = () => wasm.HEAP16;
    const heapU8 = () => wasm.HEAPU8;
    const heapU32 = () => wasm.HEAPU32;

    function fail(status) {
      const error = new Error(wasm.UTF8ToString(wasm._velumor_error_message()) ||
                              wasm.UTF8ToString(wasm._velumor_status_text(status)));
      error.code = status;
      throw error;
    }

    function allocate(bytes) {
      const pointer = wasm._malloc(Math.max(bytes, 8));
      if (pointer === 0) {
        const error = new Error('WebAssembly memory could not be had');
        error.code = -9;
        throw error;
      }
      return pointer;
    }

    // One growing scratch area per stream and direction: no allocation per
    // call once a stream has seen its largest chunk.
    function reserve(handle, name, bytes) {
      const area = handle[name];
      if (area.bytes >= bytes) return area.pointer;
      const pointer = allocate(bytes);
      if (area.pointer) wasm._free(area.pointer);
      area.pointer = pointer;
      area.bytes = bytes;
      return area.pointer;
    }

    function live(handle) {
      if (!handle || !handle.stream) {
        const error = new Error('the stream is closed');
        error.code = -1;
        throw error;
      }
      return handle.stream;
    }

    // Writes the host's file into the module's file system at the same path
    // for the length of the call, so the C library reads it and names it in
    // its messages as the caller did.
    function withFile(path, call) {
      if (path == null || !files) return call();
      const contents = files.read(path);
      if (contents == null) return call();
      const cwd = files.cwd();
      wasm.FS.mkdirTree(cwd);
      wasm.FS.chdir(cwd);
      const absolute = files.resolve(path);
      wasm.FS.mkdirTree(absolute.slice(0, absolute.lastIndexOf('/')) || '/');
      wasm.FS.writeFile(absolute, contents);
      try {
        return call();
      } finally {
        wasm.FS.unlink(absolute);
      }
    }

    function withString(text, call) {
      if (text == null) return call(0);
      const bytes = wasm.lengthBytesUTF8(text) + 1;
      const pointer = allocate(bytes);
      try {
        wasm.stringToUTF8(text, pointer, bytes);
        return call(pointer);
      } finally {
        wasm._free(pointer);
      }
    }

    function createStream(cfg) {
      const out = allocate(4);
      try {
        const status = withFile(cfg.coefficientFile, () => withString(cfg.coefficientFile,
          (path) => wasm._velumor_wasm_stream_create(cfg.inputRate, cfg.outputRate, cfg.channels,
            cfg.builtin ? 1 : 0, cfg.frameDuration ?? 0, path, cfg.taps ?? 0, cfg.factor ?? 0, out)));
        if (status !== 0) fail(status);
        return {
          stream: heapU32()[out >> 2],
          channels: cfg.channels,
          input: { pointer: 0, bytes: 0 },
          output: { pointer: 0, bytes: 0 },
          count: allocate(4),
        };
      } finally {
        wasm._free(out);
      }
    }

    function collect(handle, status, output) {
      if (status !== 0) fail(status);
      const values = heapU32()[handle.count >> 2] * handle.channels;
      return new Int16Array(heap16().buffer, output, values).slice();
    }

    function process(handle, samples) {
      const stream = live(handle);
      const frames = Math.floor(samples.length / handle.channels);
      const capacity = wasm._velumor_stream_max_output(stream, frames) >>> 0;
      const input = reserve(handle, 'input', samples.length * 2);
      const output = reserve(handle, 'output', capacity * handle.channels * 2);
      heap16().set(samples, input >> 1);
      const status = wasm._velumor_stream_process(stream, input, frames, output, capacity, handle.count);
      return collect(handle, status, output);
    }

    function finish(handle) {
      const stream = live(handle);
      const capacity = wasm._velumor_stream_max_output(stream, 0) >>> 0;
      const output = reserve(handle, 'output', capacity * handle.channels * 2);
      const status = wasm._velumor_stream_finish(stream, output, capacity, handle.count);
      return collect(handle, status, output);
    }

    function reset(handle) {
      const status = wasm._velumor_stream_reset(live(handle));
      if (status !== 0) fail(status);
    }

    function destroy(handle) {
      if (!handle || !handle.stream) return;
      wasm._velumor_stream_destroy(handle.stream);
      for (const area of [handle.input, handle.output]) if (area.pointer) wasm._free(area.pointer);
      wasm._free(handle.count);
      handle.stream = 0;
    }

    function designFilter(inputRate, outputRate, taps, factor) {
      const figures = allocate(FIGURES.length * 8);
      let coefficients = 0;
      try {
        let status = wasm._velumor_wasm_design_filter(inputRate, outputRate, taps, factor, 0, 0, figures);
        if (status !== OUTPUT_SIZE) fail(status);
        const count = wasm.HEAPF64[figures >> 3];
        coefficients = allocate(count * 4);
        status = wasm._velumor_wasm_design_filter(inputRate, outputRate, taps, factor, coefficients,
          count, figures);
        if (status !== 0) fail(status);
        const design = { coefficients: new Float32Array(wasm.HEAPF32.buffer, coefficients, count).slice() };
        FIGURES.forEach((name, i) => { design[name] = wasm.HEAPF64[(figures >> 3) + i]; });
        return design;
      } finally {
        wasm._free(figures);
        if (coefficients) wasm._free(coefficients);
      }
    }

    // One code per sample, each way; the C functions allocate nothing.
    function codec(run, input, Output) {
      const count = input.length;
      const from = allocate(input.byteLength);
      const to = allocate(count * Output.BYTES_PER_ELEMENT);
      try {
        heapU8().set(new Uint8Array(input.buffer, input.byteOffset, input.byteLength), from);
        run(from, count, to);
        return new Output(heapU8().buffer, to, count).slice();
      } finally {
        wasm._free(from);
        wasm._free(to);
      }
    }

    return {
      createStream,
      process,
      finish,
      reset,
      latency: (handle) => wasm._velumor_stream_latency(live(handle)) >>> 0,
      offset: (handle) => wasm._velumor_stream_offset(live(handle)),
      destroy,
      designFilter,
      ulawEncode: (samples) => codec(wasm._velumor_ulaw_encode, samples, Uint8Array),
      ulawDecode: (codes) => codec(wasm._velumor_ulaw_decode, codes, Int16Array),
      alawEncode: (samples) => codec(wasm._velumor_alaw_encode, samples, Uint8Array),
      alawDecode: (codes) => codec(wasm._velumor_alaw_decode, codes, Int16Array),
    };
  }

  return { makeWasmBinding };
});
