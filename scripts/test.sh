#!/usr/bin/env bash
# Installs the dependencies, checks the format of the sources, builds
# everything and runs every test (unit and acceptance tests; the acceptance
# tests drive the real terraform), then
# builds the tree again as GCC Release and with clang (running the clang
# build's tests too), and runs each fuzzer for a short time.
#
# Each step's output goes to a log file under the build directory; a step
# that fails names its log and shows its end. The summary of what passed and
# failed comes last. Every step runs even when an earlier one failed (except
# the tests of a build that failed); the exit status is non-zero if any did.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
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

# tests NAME BUILD_DIR: ctest in the build directory; the summary keeps
# ctest's result line, and the console the names of failed tests.
tests() {
  local name=$1 dir=$2 log=$logs/${1// /-}.log start=$SECONDS
  echo "$name ..."
  (cd "$dir" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900 --no-tests=error) >"$log" 2>&1
  local rc=$? result
  result=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
  if ((rc == 0)); then
    record ok "$name: ${result:-no result line} ($((SECONDS - start)) s)"
  else
    record FAILED "$name: ${result:-ctest failed}: see $log"
    echo "$name FAILED"
    if grep -q '^The following tests FAILED:' "$log"; then
      echo "  log: $log"
      sed -n '/^The following tests FAILED:/,$p' "$log" | sed 's/^/  | /'
    else
      show_log "$log"
    fi
  fi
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

if step "build clang" "$logs/build-clang.log" \
     env BUILD_DIR="$build-clang" "$root/scripts/build.sh" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++; then
  tests "tests clang" "$build-clang"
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
