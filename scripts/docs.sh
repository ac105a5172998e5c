#!/usr/bin/env bash
# Regenerates docs/ from the provider's schemas, examples/ and templates/:
# builds the generator in build/ (or $BUILD_DIR, configured like
# scripts/build.sh) and runs it. The test docs.UpToDate fails while docs/ differs from this.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[[ -f $build/CMakeCache.txt ]] ||
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" --target quorvane-docsgen --parallel "$(nproc)"
"$build/tools/docsgen/quorvane-docsgen" "$root/examples" "$root/templates" "$root/docs"
echo "docs/ written"
