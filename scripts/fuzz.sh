#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each from its seed corpus, all at
# once, for the given time:
#   scripts/fuzz.sh [seconds]   (default 60)
#
# Prints one line per fuzzer; each fuzzer's output goes to
# $FUZZ_BUILD_DIR/logs/<fuzzer>.log, the build's to logs/build.log. Exits
# non-zero when the build fails or a fuzzer finds a crash, a hang or a
# sanitizer report; the input that caused it is left in
# $FUZZ_BUILD_DIR/findings, named after its fuzzer.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
fuzzers=(models_fuzzer msgpack_fuzzer json_fuzzer)
# Seed folder under fuzz/corpus of each fuzzer.
declare -A seeds=([models_fuzzer]=models [msgpack_fuzzer]=msgpack [json_fuzzer]=json)

logs=$build/logs
findings=$build/findings
mkdir -p "$logs" "$findings"

# Prints the log's path and its last lines.
show_log() {
  echo "  log: $1"
  tail -n "${2:-20}" "$1" | sed 's/^/  | /'
}

if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
         -DQUORVANE_BUILD_FUZZERS=ON -DQUORVANE_BUILD_TESTS=OFF &&
       cmake --build "$build" --target "${fuzzers[@]}" --parallel "$(nproc)"; } >"$logs/build.log" 2>&1; then
  echo "fuzzers: build FAILED"
  show_log "$logs/build.log"
  exit 1
fi

declare -A pids
for f in "${fuzzers[@]}"; do
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  mkdir -p "$build/corpus/$f"
  (cd "$findings" && exec "$build/fuzz/$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
     -print_funcs=0 -print_final_stats=1 -artifact_prefix="$findings/$f-" \
     "$build/corpus/$f" "$root/fuzz/corpus/${seeds[$f]}") >"$logs/$f.log" 2>&1 &
  pids[$f]=$!
done

status=0
for f in "${fuzzers[@]}"; do
  log=$logs/$f.log
  if wait "${pids[$f]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$f: ok, ${runs:-?} runs in $seconds s"
  else
    status=1
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    echo "$f: FAILED${input:+, input $input}"
    show_log "$log" 40
  fi
done
exit "$status"
