#!/usr/bin/env bash
# Builds the library's unit tests (velumor_tests' and the design tests'
# sources, with Debian's GoogleTest sources) for WebAssembly and runs them
# under Node, so that the simd128 kernel path is checked against the scalar
# one as every native path is. Usage: scripts/wasm-unit-tests.sh [gtest flags]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/install-deps.sh emscripten libgtest-dev
gtest=/usr/src/googletest/googletest
out=build-wasm-tests
mkdir -p "$out"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The library objects as js/wasm/build.sh compiles them.
bash js/wasm/build.sh "$out/velumor_wasm.js" "$out/library" > /dev/null

# velumor_tests' sources, and those of the design's tests (whose exact sine
# and cosine must give the same bits here).
tests=$(sed -n '/^add_executable(velumor_tests$/,/)/p' tests/CMakeLists.txt | grep -o '[a-z_/]*\.cpp'
        sed -n '/^add_executable(velumor_stream_design_tests/,/)/p' tests/stream/CMakeLists.txt |
          grep -o '[a-z_]*\.cpp' | sed 's|^|stream/|')
flags=(-O2 -std=c++17 -msimd128 -fwasm-exceptions -Iinclude -Isrc -Itests -I"$gtest/include" -I"$gtest")
objects=()
running=0
for source in $gtest/src/gtest-all.cc $gtest/src/gtest_main.cc $(printf 'tests/%s ' $tests); do
  object=$out/$(basename "$source").o
  objects+=("$object")
  em++ "${flags[@]}" -c "$source" -o "$object" &
  if (( ++running >= 2 )); then wait -n; running=$((running - 1)); fi
done
while (( running > 0 )); do wait -n; running=$((running - 1)); done

library=$(ls "$out"/library/*.o | grep -v wasm_glue)
# NODERAWFS: the tests' temporary files live on the host's file system.
# Synchronous compilation: emscripten's loader would otherwise try Node's
# fetch on a file path.
em++ -O2 -msimd128 -fwasm-exceptions "${objects[@]}" $library -o "$out/velumor_tests.js" \
  -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0
node "$out/velumor_tests.js" "$@"
