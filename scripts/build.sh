#!/usr/bin/env bash
# Configures and builds the project into build/ (or $BUILD_DIR); further
# arguments go to CMake. TARGETS names the targets to build (default all),
# JOBS the number of parallel jobs (default one per CPU).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" ${TARGETS:+--target $TARGETS}
