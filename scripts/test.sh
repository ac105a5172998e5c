#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test (unit and
# acceptance tests; the acceptance tests drive the real terraform), then a
# short run of the API-model fuzzer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
"$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-30}"
