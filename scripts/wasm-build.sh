#!/usr/bin/env bash
# Builds js/dist/velumor_wasm.js, the WebAssembly build of the stream library
# for the JavaScript package, installing emscripten if it is missing. With
# --if-stale it builds only when the file is missing or older than a source
# (as `npm pack` and the browser check run it).
# Usage: scripts/wasm-build.sh [--if-stale] [OUTPUT_FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
if_stale=false
if [ "${1:-}" = --if-stale ]; then
  if_stale=true
  shift
fi
output=${1:-js/dist/velumor_wasm.js}
if $if_stale && [ -f "$output" ] && [ -z "$(find src include js/wasm -newer "$output" -type f | head -1)" ]; then
  exit 0
fi
source scripts/packages.sh
bash scripts/install-deps.sh emscripten
bash js/wasm/build.sh "$output" build-wasm
