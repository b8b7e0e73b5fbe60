#!/usr/bin/env bash
# Builds everything and runs every test. Usage: scripts/test.sh [BUILD_DIR]
# Prints each runner's closing lines, failures with their output, the
# skipped tests with their reasons, and a summary; the build's output and
# every test's output are kept in BUILD_DIR (build.log, ctest.log,
# js-test.log, and the JUnit reports ctest-junit.xml and pytest-junit.xml).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${TOOL_PACKAGES[@]}" \
  "${PYTHON_PACKAGES[@]}" "${JS_PACKAGES[@]}"
bash scripts/ensure-test-locale.sh

build=${1:-build}
mkdir -p "$build"
status=0

echo "== Build ($build; output in $build/build.log)"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release && cmake --build "$build" -j "$(nproc)"; } \
    > "$build/build.log" 2>&1; then
  echo "The build failed:"
  if grep -q -E 'error|Error' "$build/build.log"; then
    grep -E -B2 -A8 'error|Error' "$build/build.log" | head -n 100 || true
  else
    tail -n 40 "$build/build.log"
  fi
  exit 1
fi

echo "== C++ tests: ctest (every test's output in $build/ctest.log)"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --output-junit ctest-junit.xml \
  > "$build/ctest.log" 2>&1 || status=1
grep -E '^[0-9]+% tests passed|^Total Test time|^Errors while running CTest' "$build/ctest.log" || true
/usr/bin/python3 scripts/junit-summary.py details "$build/ctest-junit.xml"

echo "== Python tests: pytest"
bash scripts/python-test.sh "$build" || status=1

echo "== JavaScript tests: node --test"
bash scripts/js-test.sh "$build" || status=1

echo "== Summary"
/usr/bin/python3 scripts/junit-summary.py totals ctest "$build/ctest-junit.xml" pytest "$build/pytest-junit.xml"
exit "$status"
