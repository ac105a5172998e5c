#!/usr/bin/env bash
# Runs clang-tidy 19 (the formatter's LLVM version) with .clang-tidy's checks
# over the tree's sources and their headers, as a build's
# compile_commands.json compiles them, one clang-tidy per processor:
#   scripts/tidy.sh [build-dir]   (default build-clang/, the clang build)
# Prints what it finds, then the count and the first findings again; exits
# non-zero if it finds anything. The sources' generated headers must be
# there: build the tree first. JOBS caps the parallel runs.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-clang}")
clang_tidy=${CLANG_TIDY:-clang-tidy-19}
run_clang_tidy=${RUN_CLANG_TIDY:-run-clang-tidy-19}
db=$build/compile_commands.json
[[ -f $db ]] || { echo "$db is missing: configure and build the tree there first (scripts/build.sh)" >&2; exit 2; }
for tool in "$clang_tidy" "$run_clang_tidy"; do
  command -v "$tool" >/dev/null || { echo "$tool is not on the PATH (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

# The tree's own files; generated code lives under the build directory.
own="$root/(bench|fuzz|internal|platform|quorvane|tests|testserver|tools)/"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The compilers' own warnings are the builds' concern (clang 19 warns of
# more than the build's clang): -Wno-error keeps them from turning into
# errors here, and .clang-tidy enables none of them.
"$run_clang_tidy" -clang-tidy-binary "$(command -v "$clang_tidy")" -p "$build" -j "${JOBS:-$(nproc)}" -quiet \
  -extra-arg=-Wno-error -header-filter "^$own" "^($own.*|$root/main\.cpp)\$" >"$out" 2>&1
rc=$?
# run-clang-tidy prints each run's command line and clang-tidy the count of
# the warnings it left out; the findings are the rest.
grep -v -E '^\[ *[0-9]+/[0-9]+\]\[[0-9.]+s\] |^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Running clang-tidy|^$' "$out"
findings=$(grep -E ': (warning|error): ' "$out" | sort -u)
if ((rc != 0)) || [[ -n $findings ]]; then
  echo
  echo "clang-tidy: $(grep -c . <<<"$findings") findings (exit status $rc); the first:"
  head -n 15 <<<"$findings"
  exit 1
fi
echo "clang-tidy: no findings"
