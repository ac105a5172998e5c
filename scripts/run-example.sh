#!/usr/bin/env bash
# The provider's main job on a fresh machine: installs the dependencies,
# builds, installs the provider for Terraform and applies examples/quickstart.
#
# Without QUORVANE_URL it starts the local Quorvane test server with a fresh
# random password and points the provider at it; with QUORVANE_URL (and
# QUORVANE_USERNAME, QUORVANE_PASSWORD) it uses that server instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
address=$(sed -n 's/^QUORVANE_REGISTRY_ADDRESS:[A-Z]*=//p' "$build/CMakeCache.txt")

# Install: the stripped plug-in into Terraform's implied local mirror
# (QUORVANE_INSTALL_PREFIX changes the folder), where terraform init finds it.
prefix=${QUORVANE_INSTALL_PREFIX:-$HOME/.terraform.d}
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed $address $(<"$root/VERSION") into $prefix/plugins; a directory initialised"
echo "with another build of this version records this one with:"
echo "  terraform providers lock -fs-mirror=$prefix/plugins $address"

# shellcheck source=scripts/testserver.sh
source "$root/scripts/testserver.sh"

if [[ -z ${QUORVANE_URL:-} ]]; then
  export QUORVANE_USERNAME=admin@example.com
  QUORVANE_PASSWORD=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  export QUORVANE_PASSWORD
  start_testserver "$build/testserver/quorvane-testserver" --user "$QUORVANE_USERNAME:$QUORVANE_PASSWORD"
  export QUORVANE_URL=$testserver_url
  echo "started the local Quorvane test server at $QUORVANE_URL"
fi

cat >"$work/cli.tfrc" <<TFRC
provider_installation {
  filesystem_mirror {
    path    = "$prefix/plugins"
    include = ["$address"]
  }
  direct {
    exclude = ["$address"]
  }
}
TFRC
export TF_CLI_CONFIG_FILE=$work/cli.tfrc CHECKPOINT_DISABLE=1 TF_IN_AUTOMATION=1
cp -r "$root/examples/quickstart/." "$work/"
cd "$work"
terraform init -input=false -no-color >/dev/null
terraform apply -auto-approve -input=false -no-color
