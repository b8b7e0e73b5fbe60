#!/usr/bin/env bash
# Compares the ABI of freshly built libVelumor.so and libVelumorStream.so
# with the committed baselines (abi/*.abi) and fails on any change: exported
# symbols, their versions, or the size and layout of CDownSampler and
# CUpSampler and of the stream library's structs and enums. Types that only
# a library sees (the engines behind the classes' private pointers) are left
# out, so retuning a kernel never shows here.
# Usage: scripts/ci-abi.sh [--update]   (--update writes a new baseline, for a
# deliberate new major version only; see the README)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${ABI_PACKAGES[@]}"

build=build-abi
# Debug information describes the classes' and structs' layout to libabigail.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUMOR_BUILD_TESTS=OFF \
      -DVELUMOR_BUILD_TOOLS=OFF -DVELUMOR_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target Velumor VelumorStream >/dev/null
dump=(abidw --headers-dir include --drop-private-types --no-corpus-path --no-comp-dir-path
      --short-locs)

status=0
for library in libVelumor libVelumorStream; do
  path=$(find "$build/src" -name "$library.so" | head -n 1)
  path=$(readlink -f "$path")
  baseline=abi/$library.abi
  if [ "${1:-}" = "--update" ]; then
    mkdir -p abi
    "${dump[@]}" "$path" --out-file "$baseline"
    echo "wrote $baseline from $path"
    continue
  fi
  "${dump[@]}" "$path" --out-file "$build/$library.abi"
  if abidiff "$baseline" "$build/$library.abi"; then
    echo "ABI: $library matches $baseline"
  else
    echo "ABI: $library differs from $baseline (abidiff above); a change to its" \
         "interface needs a new major version (README, 'ABI')" >&2
    status=1
  fi
done
exit $status
