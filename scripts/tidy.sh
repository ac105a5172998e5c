#!/usr/bin/env bash
# Runs clang-tidy with .clang-tidy's checks over the tree's sources, as a
# build's compile_commands.json compiles them:
#   scripts/tidy.sh [build-dir]   (default build-clang/, the clang build)
# Prints what it finds; exits non-zero if it finds anything. The sources'
# generated headers must be there: build the tree first.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-clang}
clang_tidy=${CLANG_TIDY:-clang-tidy-14}
db=$build/compile_commands.json
[[ -f $db ]] || { echo "$db is missing: configure and build the tree there first (scripts/build.sh)" >&2; exit 2; }

# The tree's own files; generated code lives under the build directory.
own="$root/(bench|fuzz|internal|platform|quorvane|tests|testserver|tools)/"
sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$db" | grep -E "^($own.*|$root/main\.cpp)\$" | sort -u |
  xargs -d '\n' -P "${JOBS:-$(nproc)}" -n 4 "$clang_tidy" -p "$build" --quiet --header-filter="^$own" 2>&1 |
  grep -v -E '^[0-9]+ warnings? generated\.$'
exit "${PIPESTATUS[3]}"
