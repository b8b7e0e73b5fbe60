#!/usr/bin/env bash
# Converts the bundled speech sample with the WebAssembly build in headless
# Chromium and checks that it gives the bytes `velumor convert` gives.
# Usage: scripts/browser-check.sh BUILD_DIR   (BUILD_DIR holds the CMake build
# with the velumor tool). Exits non-zero on a mismatch; skips, saying so,
# without Chromium or the tool.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/browser-check.sh BUILD_DIR}
tool=$build/tools/velumor/velumor

if ! command -v "${CHROMIUM:-chromium}" > /dev/null; then
  echo "SKIPPED browser check: chromium is not installed (apt-get install chromium)"
  exit 0
fi
if [ ! -x "$tool" ]; then
  echo "SKIPPED browser check: no velumor tool at $tool (needs libsndfile1-dev)"
  exit 0
fi

bash scripts/wasm-build.sh --if-stale

out=$build/browser-check
mkdir -p "$out"
"$tool" convert samples/speech-22050.wav "$out/speech-8000.raw" --rate 8000 --quiet --force
node js/browser/run_chromium.js check "$out/speech-8000.raw"
