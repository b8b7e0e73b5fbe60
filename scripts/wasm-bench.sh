#!/usr/bin/env bash
# The WebAssembly build's speed in Node and in headless Chromium beside the
# C stream library's, in one run: 22050 -> 8000 and 24000 -> 8000 Hz, 20 ms
# chunks, x real time. Usage: scripts/wasm-bench.sh BUILD_DIR (a CMake build
# holding libVelumorStream).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/wasm-bench.sh BUILD_DIR}
[ -f js/dist/velumor_wasm.js ] || bash scripts/wasm-build.sh

cc -O2 -std=c99 -Wall -Wextra -Iinclude js/bench/stream_speed.c -o "$build/stream_speed" \
  -L"$build/src/stream" -lVelumorStream -lm -Wl,-rpath,"$(cd "$build/src/stream" && pwd)"
"$build/stream_speed"
node js/bench/node_speed.js
if command -v "${CHROMIUM:-chromium}" > /dev/null; then
  node js/browser/run_chromium.js bench
else
  echo "SKIPPED chromium figures: chromium is not installed"
fi
