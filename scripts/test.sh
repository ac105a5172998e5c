#!/usr/bin/env bash
# Installs the dependencies, checks the sources' format, builds everything
# and runs every test (unit and acceptance tests; the acceptance tests drive
# the real terraform), then builds the tree again as GCC Release and with
# clang (running the clang build's tests and clang-tidy over its sources
# too), runs every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the tests of the concurrent code under
# ThreadSanitizer, and each fuzzer for a short time.
#
# Each step's output goes to a log file under the build directory; a step
# that fails names its log and shows its end. The summary of what passed and
# failed comes last. Every step runs even when an earlier one failed (except
# the tests of a build that failed); the exit status is non-zero if any did.
# JOBS caps the parallel build jobs and tests (default: one per CPU).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build}")  # the sanitizers' report paths must be absolute
logs=$build/logs
mkdir -p "$logs"

summary=()
passed=0
failed=0

record() {  # record ok|FAILED TEXT
  summary+=("$(printf '%-7s %s' "$1" "$2")")
  if [[ $1 == ok ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

show_log() {
  echo "  log: $1"
  tail -n "${2:-20}" "$1" | sed 's/^/  | /'
}

# step NAME LOG COMMAND...: runs the command with its output in LOG.
step() {
  local name=$1 log=$2 start=$SECONDS
  shift 2
  echo "$name ..."
  if "$@" >"$log" 2>&1; then
    record ok "$name ($((SECONDS - start)) s)"
  else
    record FAILED "$name: see $log"
    echo "$name FAILED"
    show_log "$log"
    return 1
  fi
}

# tests NAME BUILD_DIR [CTEST_ARGS...]: ctest in the build directory; the
# summary keeps ctest's result line, and the console the names of failed
# tests. The sanitizers of a sanitized build write their reports into
# BUILD_DIR/sanitizer-reports, a file per process (a plug-in's report would
# be lost in terraform's output): any report fails the step, and the console
# shows the first.
tests() {
  local name=$1 dir=$2 log=$logs/${1// /-}.log start=$SECONDS reports=$2/sanitizer-reports
  shift 2
  echo "$name ..."
  rm -rf "$reports" && mkdir -p "$reports"
  (cd "$dir" &&
     ASAN_OPTIONS="log_path=$reports/asan" UBSAN_OPTIONS="print_stacktrace=1:log_path=$reports/ubsan" \
     TSAN_OPTIONS="log_path=$reports/tsan:suppressions=$root/tests/server/tsan.supp" \
     ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 900 --no-tests=error "$@") >"$log" 2>&1
  local rc=$? result found
  result=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
  found=$(find "$reports" -type f | sort)
  if ((rc == 0)) && [[ -z $found ]]; then
    record ok "$name: ${result:-no result line} ($((SECONDS - start)) s)"
    return
  fi
  if [[ -n $found ]]; then
    record FAILED "$name: ${result:-ctest failed}, $(wc -l <<<"$found") sanitizer reports in $reports: see $log"
  else
    record FAILED "$name: ${result:-ctest failed}: see $log"
  fi
  echo "$name FAILED"
  if grep -q '^The following tests FAILED:' "$log"; then
    echo "  log: $log"
    sed -n '/^The following tests FAILED:/,$p' "$log" | sed 's/^/  | /'
  elif [[ -z $found ]]; then
    show_log "$log"
  fi
  [[ -z $found ]] || show_log "$(head -n 1 <<<"$found")" 40
}

step "dependencies" "$logs/install-deps.log" "$root/scripts/install-deps.sh" || {
  printf '%s\n' "${summary[@]}"
  exit 1
}

step "format check" "$logs/format.log" "$root/scripts/format.sh" --check

if step "build GCC RelWithDebInfo" "$logs/build.log" env BUILD_DIR="$build" "$root/scripts/build.sh"; then
  tests "tests" "$build"
fi

step "build GCC Release" "$logs/build-release.log" \
  env BUILD_DIR="$build-release" BUILD_TYPE=Release "$root/scripts/build.sh"

clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
if step "build clang" "$logs/build-clang.log" env BUILD_DIR="$build-clang" "$root/scripts/build.sh" "${clang[@]}"; then
  tests "tests clang" "$build-clang"
  # Any finding fails the step; the end of its log lists the first ones.
  step "clang-tidy" "$logs/tidy.log" "$root/scripts/tidy.sh" "$build-clang"
fi

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the tests of the concurrent code under ThreadSanitizer: the plug-in
# server's, the REST client's (its transfer loop and handle pool) and the
# framework's, and the acceptance run of every kind at once over https at
# -parallelism=50. Both built with clang (GCC's sanitizers raise false
# warnings in the C++ library's regex code). The libraries under the
# platform layer are Debian's, not instrumented; the TSan build links them
# shared into the plug-ins too, which its suppressions (tests/server/tsan.supp)
# need.
asan="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if step "build ASan+UBSan" "$logs/build-asan.log" env BUILD_DIR="$build-asan" "$root/scripts/build.sh" "${clang[@]}" \
     "-DCMAKE_C_FLAGS=$asan" "-DCMAKE_CXX_FLAGS=$asan" "-DCMAKE_EXE_LINKER_FLAGS=$asan" "-DCMAKE_SHARED_LINKER_FLAGS=$asan"; then
  tests "tests ASan+UBSan" "$build-asan"
fi

tsan="-fsanitize=thread -fno-omit-frame-pointer"
if step "build TSan" "$logs/build-tsan.log" \
     env BUILD_DIR="$build-tsan" TARGETS="server_tests quorvane_tests framework_tests provider_tests" \
     "$root/scripts/build.sh" "${clang[@]}" -DPLATFORM_STATIC_PLUGINS=OFF \
     "-DCMAKE_C_FLAGS=$tsan" "-DCMAKE_CXX_FLAGS=$tsan" "-DCMAKE_EXE_LINKER_FLAGS=$tsan" "-DCMAKE_SHARED_LINKER_FLAGS=$tsan"; then
  tests "tests TSan" "$build-tsan" -R '^(server|quorvane|framework)\.|^provider\.Over/Parallel\.EveryKindAtOnce/Https( |$)'
fi

echo "fuzzers ..."
fuzz_out=$("$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-30}")
fuzz_rc=$?
# Indented lines are the logs of failures; the others one fuzzer each.
grep '^  ' <<<"$fuzz_out"
while IFS= read -r line; do
  case $line in
    *": ok, "*) record ok "fuzz ${line/: ok, /: }" ;;
    *) record FAILED "fuzz ${line/: FAILED/}" ;;
  esac
done < <(grep -v '^  ' <<<"$fuzz_out")
((fuzz_rc == 0)) || [[ $fuzz_out == *FAILED* ]] || record FAILED "fuzz: scripts/fuzz.sh exited with $fuzz_rc"

echo
echo "summary (logs in $logs):"
printf '%s\n' "${summary[@]}"
echo "steps: $passed passed, $failed failed"
((failed == 0))
