#!/usr/bin/env bash
# CI: the WebAssembly build of the stream library. Builds it, runs the unit
# tests built for it under Node (the simd128 kernels against the scalar
# ones), the JavaScript tests (which take the WebAssembly backend once the
# file is built) against the velumor tool, and the speech sample in
# headless Chromium. Usage: scripts/ci-wasm.sh [BUILD_DIR] (a CMake build
# with the velumor tool; default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
source scripts/packages.sh
bash scripts/install-deps.sh "${WASM_PACKAGES[@]}"

bash scripts/wasm-build.sh
bash scripts/wasm-unit-tests.sh --gtest_brief=1
VELUMOR_TOOL=$(pwd)/$build/tools/velumor/velumor node --test js/test/
bash scripts/browser-check.sh "$build"
