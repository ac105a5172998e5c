#!/usr/bin/env bash
# Packages a build of the provider as a release:
#   scripts/package.sh [BUILD_DIR] [OUT_DIR]   (default build-release, dist)
#
# Build a Release tree first:
#   BUILD_DIR=build-release BUILD_TYPE=Release scripts/build.sh
#
# OUT_DIR is then a provider mirror in Terraform's packed layout. Its folder
# <host>/<namespace>/<type>/ (the provider's registry address) holds what a
# provider release holds, for the build's platform <os>_<arch>:
#   terraform-provider-<type>_<version>_<os>_<arch>.zip   the stripped plug-in,
#       named terraform-provider-<type>_v<version>
#   terraform-provider-<type>_<version>_manifest.json     plugin protocol 6
#   terraform-provider-<type>_<version>_SHA256SUMS        of the two above
# and, for a network mirror served over HTTPS, index.json and <version>.json.
# The plug-in's debug information goes beside the mirror, to
# OUT_DIR/debug/terraform-provider-<type>_<version>_<os>_<arch>.debug.
#
# Builds of other platforms packaged into the same OUT_DIR join the release:
# the sums and the mirror's files list every platform's archive.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
out=${2:-$root/dist}
version=$(<"$root/VERSION")

cache=$build/CMakeCache.txt
[[ -f $cache ]] || { echo "package.sh: $build is no build folder" >&2; exit 1; }
address=$(sed -n 's/^QUORVANE_REGISTRY_ADDRESS:[A-Z]*=//p' "$cache")
type=${address##*/}
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
[[ $build_type == Release ]] || echo "package.sh: $build is a $build_type build, not Release" >&2

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null
platforms=("$stage/plugins/$address/$version"/*)
[[ -d ${platforms[0]} ]] || { echo "package.sh: the build is not of version $version (VERSION): reconfigure it" >&2; exit 1; }
platform=$(basename "${platforms[0]}")

release=$out/$address
base=terraform-provider-${type}_$version
mkdir -p "$release" "$out/debug"
rm -f "$release/${base}_$platform.zip"
zip -q -j -X "$release/${base}_$platform.zip" "${platforms[0]}/terraform-provider-${type}_v$version"
cp "$stage/debug/.build-id"/*/*.debug "$out/debug/${base}_$platform.debug"
printf '{\n  "version": 1,\n  "metadata": {\n    "protocol_versions": ["6.0"]\n  }\n}\n' >"$release/${base}_manifest.json"

cd "$release"
zips=("${base}"_*_*.zip)
sha256sum "${zips[@]}" "${base}_manifest.json" >"${base}_SHA256SUMS"

# The network mirror's files: the versions, and each platform's archive with
# its hashes as Terraform writes them into lock files ("zh:" of the archive,
# "h1:" of the files in it).
archives=
for z in "${zips[@]}"; do
  p=${z#"${base}_"}
  p=${p%.zip}
  unpacked=$stage/unpacked-$p
  mkdir -p "$unpacked"
  unzip -q -o "$z" -d "$unpacked"
  h1=$(cd "$unpacked" && find . -type f -printf '%P\n' | LC_ALL=C sort | while read -r f; do
         printf '%s  %s\n' "$(sha256sum "$f" | cut -d' ' -f1)" "$f"
       done | openssl dgst -sha256 -binary | base64)
  zh=$(sha256sum "$z" | cut -d' ' -f1)
  archives+="${archives:+,}
    \"$p\": {\"url\": \"$z\", \"hashes\": [\"h1:$h1\", \"zh:$zh\"]}"
done
printf '{\n  "archives": {%s\n  }\n}\n' "$archives" >"$version.json"
versions=
for v in *.json; do
  [[ $v =~ ^[0-9]+\.[0-9]+\.[0-9]+.*\.json$ ]] && versions+="${versions:+,}
    \"${v%.json}\": {}"
done
printf '{\n  "versions": {%s\n  }\n}\n' "$versions" >index.json

echo "packaged $address $version for $platform into $out"
