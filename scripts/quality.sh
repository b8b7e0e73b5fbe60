#!/usr/bin/env bash
# Measures Velumor beside the peers and regenerates the quality page: every
# common rate pair end to end through the stream library, quality against
# speed (one run), and the built-in filters in detail. Writes the CSV files
# to BUILD_DIR/quality, the pictures to docs/images and the tables to
# docs/quality.md.
# Usage: scripts/quality.sh [BUILD_DIR [velumor_measure options]]
#   e.g. scripts/quality.sh build --timing 20 --passes 9
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${QUALITY_PACKAGES[@]}"

build=${1:-build}
shift || true
data="$build/quality"
# Debian's interpreter, which has the numpy and matplotlib installed above.
python=/usr/bin/python3

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target velumor_measure
rm -rf "$data"
mkdir -p "$data"
# The measurements time the converters: run nothing else heavy meanwhile.
# The page names the processor they ran on.
sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1 > "$data/machine.txt"
"$build/tools/measure/velumor_measure" --out "$data" "$@" | tee "$data/figures.txt"
"$python" docs/plot_quality.py --data "$data"
