#!/usr/bin/env bash
# Builds the API-model fuzzer with clang and runs it from the seed corpus.
#   scripts/fuzz.sh [seconds]   (default 60)
# Exits non-zero when the fuzzer finds a crash, a hang or a sanitizer report;
# the input that caused it is left in $FUZZ_BUILD_DIR/findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUORVANE_BUILD_FUZZERS=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target models_fuzzer --parallel "$(nproc)"

# New inputs go to a scratch corpus; the seeds in the tree stay as they are.
work="$build/corpus"
findings="$build/findings"
mkdir -p "$work" "$findings"
cd "$findings"
"$build/fuzz/models_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_funcs=0 -print_final_stats=1 -artifact_prefix="$findings/" \
  "$work" "$root/fuzz/corpus"
