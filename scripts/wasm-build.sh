#!/usr/bin/env bash
# Builds js/dist/velumor_wasm.js, the WebAssembly build of the stream library
# for the JavaScript package, installing emscripten if it is missing.
# Usage: scripts/wasm-build.sh [OUTPUT_FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/install-deps.sh emscripten
bash js/wasm/build.sh "${1:-js/dist/velumor_wasm.js}" build-wasm
