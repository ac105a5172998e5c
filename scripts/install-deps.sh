#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to re-run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev clang-tidy-19 clang-format-19
  libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc
  libssl-dev libcurl4-openssl-dev openssl
  nlohmann-json3-dev libre2-dev libtinyxml2-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev
  cmark
  zip unzip strace
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

command -v terraform >/dev/null || { echo "terraform is not on the PATH" >&2; exit 1; }
