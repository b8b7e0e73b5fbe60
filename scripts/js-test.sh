#!/usr/bin/env bash
# Builds the JavaScript package's native addon (node-gyp as bundled with
# npm, offline against the installed node's headers) and runs its tests,
# which compare against the velumor tool of BUILD_DIR, a CMake build of the
# project. The full report lands in BUILD_DIR/js-test.log; the terminal
# gets the skips, the failures and the totals.
# Usage: scripts/js-test.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
log=$build/js-test.log

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "js: SKIPPED, node or npm is missing (Debian package nodejs)"
  exit 0
fi

cd js
# The package needs nothing at run time; its devDependencies are the test
# tools (TypeScript, for index.d.ts), from the npm registry.
if node -e "process.exit(Object.keys(require('./package.json').devDependencies || {}).length ? 0 : 1)"; then
  npm install --no-audit --no-fund --no-package-lock --ignore-scripts --loglevel=error >/dev/null
fi
npm run --silent build
# The example's WebSocket package; its velumor is this tree, built above.
(cd ../examples/js && npm install --no-audit --no-fund --no-package-lock --ignore-scripts --loglevel=error >/dev/null)

status=0
VELUMOR_TOOL=$build/tools/velumor/velumor \
  node --test --test-reporter=tap --test-reporter-destination="$log" test/*.test.js || status=$?
grep -E '# SKIP' "$log" | sed -E 's/^ *(not )?ok [0-9]+ - /js: skipped: /' | sort -u || true
if [ "$status" -ne 0 ]; then
  # Each failure with its error line; the whole report is in the log.
  awk '/^ *not ok/ { print; want = 1; next } want && /^ *error:/ { print; want = 0 }' "$log" | head -60
fi
tail -n 8 "$log" | grep -E '^# (tests|pass|fail|skipped)'
exit "$status"
