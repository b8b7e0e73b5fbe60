#!/usr/bin/env bash
# Compiles the stream library's sources with emscripten into one JavaScript
# file that carries its WebAssembly inline (js/dist/velumor_wasm.js).
# Usage: js/wasm/build.sh [OUTPUT_FILE] [OBJECT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
output=${1:-$root/js/dist/velumor_wasm.js}
objects=${2:-$root/build-wasm}
mkdir -p "$(dirname "$output")" "$objects"
# emscripten's JavaScript optimizer needs Debian's acorn (node-acorn), which
# a Node.js other than Debian's does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The stream library and everything it compiles in; the x86 and Arm kernel
# files compile to nothing here.
sources=("$root"/src/common/*.cpp "$root"/src/coefficients/*.cpp "$root"/src/converters/*.cpp
         "$root"/src/kernels/*.cpp "$root"/src/kernels/*/*.cpp "$root"/src/stream/*.cpp
         "$root"/src/codec/*.cpp "$root"/js/wasm/wasm_glue.c)

# -msimd128 lets the kernels use WebAssembly's 128-bit vectors (run by
# Node 16.4+ and every current browser); no fast-math, so every path
# rounds as the native build does. The library reports its errors
# through C++ exceptions: WebAssembly's own exception handling catches them.
common_flags=(-O3 -msimd128 -fwasm-exceptions -DVELUMOR_STREAM_BUILDING -I"$root/include" -I"$root/src")
cxx_flags=(-std=c++17 -Wall -Wextra -Wpedantic -Wconversion)

# Two compilations at a time; a failed one fails the build.
compile() {
  local source=$1 object=$2
  if [[ $source == *.c ]]; then
    emcc -std=c99 "${common_flags[@]}" -c "$source" -o "$object"
  else
    em++ "${cxx_flags[@]}" "${common_flags[@]}" -c "$source" -o "$object"
  fi
}
objects_list=()
running=0
for source in "${sources[@]}"; do
  relative=${source#"$root"/}
  object=$objects/${relative//\//_}.o
  objects_list+=("$object")
  compile "$source" "$object" &
  if (( ++running >= 2 )); then wait -n; running=$((running - 1)); fi
done
while (( running > 0 )); do wait -n; running=$((running - 1)); done

exports=$(tr -s ' \n' ',' < "$root/js/wasm/exports.txt" | sed 's/,$//')
em++ -O3 -msimd128 -fwasm-exceptions "${objects_list[@]}" -o "$output" \
  -sMODULARIZE=1 -sEXPORT_NAME=createVelumorWasm -sSINGLE_FILE=1 \
  -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 \
  -sEXPORTED_FUNCTIONS="[$exports]" \
  -sEXPORTED_RUNTIME_METHODS='["FS","UTF8ToString","stringToUTF8","lengthBytesUTF8"]'
echo "wrote $output"
