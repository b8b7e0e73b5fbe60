#!/usr/bin/env bash
# The main job: builds the library and the velumor tool, converts the bundled
# speech sample from 22050 Hz to 8000 Hz and back, with the default designed
# filters and with the built-in ones, and reports for each what the tool
# says the conversion achieves, the rates, lengths, time taken and the round
# trip's level and error in the speech band.
# Usage: scripts/main.sh [OUTPUT_DIR]   (default: build/main)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${TOOL_PACKAGES[@]}"

build=build
out=${1:-build/main}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELUMOR_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target velumor >/dev/null
mkdir -p "$out"

velumor=$build/tools/velumor/velumor
original=samples/speech-22050.wav

# Speech band of telephony, measured with sox's own filter.
band=300-3400
rms_db() { sox "$@" -n sinc "$band" stats 2>&1 | awk '/^RMS lev dB/ {print $4}'; }
before=$(rms_db "$original")

echo "== $original"
"$velumor" info "$original"

# One round trip per filter choice: the default designed filters, then the
# built-in ones (--builtin). The tool reports what each conversion achieves.
for path in designed builtin; do
  narrow=$out/speech-8000-$path.wav
  restored=$out/speech-roundtrip-22050-$path.wav
  options=()
  [ "$path" = builtin ] && options=(--builtin)
  echo "== $path filters: 22050 Hz -> 8000 Hz -> 22050 Hz"
  "$velumor" convert "$original" "$narrow" --rate 8000 --force --verbose "${options[@]}"
  "$velumor" convert "$narrow" "$restored" --rate 22050 --force --verbose "${options[@]}"
  after=$(rms_db "$restored")
  # The files are aligned sample for sample, so their difference is the
  # round trip's error (gain, frame edges and what the narrow band removes).
  error=$(rms_db -m -v 1 "$original" -v -1 "$restored")
  awk -v b="$before" -v a="$after" -v e="$error" 'BEGIN {
    printf "round trip in the speech band (300-3400 Hz): level %+.2f dB; error %.1f dB below the original\n", a - b, b - e
  }'
done
echo "== listen: $original, then $out/speech-8000-designed.wav and $out/speech-8000-builtin.wav"
