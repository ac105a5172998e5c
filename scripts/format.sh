#!/usr/bin/env bash
# Formats the tree's C and C++ files with clang-format 19 and .clang-format:
#   scripts/format.sh           rewrites every file not in format
#   scripts/format.sh --check   lists them, changes nothing, exits 1 if any
# CLANG_FORMAT names another clang-format program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
clang_format=${CLANG_FORMAT:-clang-format-19}
check=false
case ${1:-} in
  --check) check=true ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
command -v "$clang_format" >/dev/null || { echo "$clang_format is not on the PATH (scripts/install-deps.sh installs it)" >&2; exit 2; }

cd "$root"
# Prints the files whose formatted text differs from what they hold.
unformatted() {
  git ls-files -z '*.h' '*.cpp' '*.c' |
    xargs -0 -P "$(nproc)" -n 16 sh -c 'for f; do "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' "$clang_format" |
    sort
}

files=$(unformatted)
if $check; then
  [[ -z $files ]] && exit 0
  echo "$files"
  echo "$(wc -l <<<"$files") files not in format; scripts/format.sh formats them" >&2
  exit 1
fi
[[ -z $files ]] || xargs -d '\n' "$clang_format" --style=file -i <<<"$files"
