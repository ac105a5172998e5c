#!/usr/bin/env bash
# Figures of N proxy hosts against the local test server, beside the same
# steps on N terraform_data resources (Terraform's built-in resource, no
# plug-in), for each N and each parallelism:
#   - the wall time of apply (create), plan (nothing to change) and destroy;
#   - the plug-in's CPU time (user + system, summed over the plug-in
#     processes that Terraform starts for the step) and its peak memory
#     (largest maximum resident set of those processes);
#   - the TCP connections that the server accepted during the step, and the
#     requests it served.
# The aim: each step within 1.5 times the built-in resource's time, and
# connections bounded by the parallelism, not by N.
#
# usage: bench/proxy_hosts.sh <build dir> [counts] [parallelisms]
#   e.g. bench/proxy_hosts.sh build "100 500" "10 50"
set -euo pipefail

if (($# < 1)); then
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
build=$(realpath "$1")
counts=${2:-100 500}
parallelisms=${3:-10 50}
plugin=$build/terraform-provider-quorvane
server_bin=$build/testserver/quorvane-testserver
address=terraform.local/quorvane/quorvane
for f in "$plugin" "$server_bin"; do [[ -x $f ]] || { echo "not built: $f" >&2; exit 2; }; done
command -v terraform >/dev/null || { echo "terraform is not on the PATH" >&2; exit 2; }
command -v curl >/dev/null || { echo "curl is not on the PATH" >&2; exit 2; }

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export CHECKPOINT_DISABLE=1 TF_IN_AUTOMATION=1 TF_INPUT=0 TF_LOG_PROVIDER_QUORVANE=off TF_LOG_SDK=off
unset TF_LOG TF_LOG_PATH TF_REATTACH_PROVIDERS QUORVANE_URL QUORVANE_USERNAME QUORVANE_PASSWORD

# --- the test server -------------------------------------------------------
coproc SERVER { exec "$server_bin" --port 0 --user bench@example.com:bench-password; }
server_pid=$SERVER_PID
read -r line <&"${SERVER[0]}"
[[ $line == "listening on http://127.0.0.1:"* ]] || { echo "the test server did not start: $line" >&2; exit 1; }
url=${line#listening on }
server_stat() { curl -fsS "$url/__test/stats" | sed -E "s/.*\"$1\":([0-9]+).*/\\1/"; }

# --- the plug-in, measured: GNU time around every process Terraform starts ---
mkdir -p "$work/measured"
cat >"$work/measured/terraform-provider-quorvane" <<WRAP
#!/bin/sh
exec /usr/bin/time -f '%U %S %M' -a -o "$work/usage.txt" "$plugin" "\$@"
WRAP
chmod +x "$work/measured/terraform-provider-quorvane"
cat >"$work/cli.tfrc" <<TFRC
provider_installation {
  dev_overrides {
    "$address" = "$work/measured"
  }
  direct {}
}
TFRC
export TF_CLI_CONFIG_FILE=$work/cli.tfrc

write_configs() {
  local n=$1
  mkdir -p "$work/plugin" "$work/builtin"
  cat >"$work/plugin/main.tf" <<TF
terraform {
  required_providers {
    quorvane = { source = "$address" }
  }
}
provider "quorvane" {
  url      = "$url"
  username = "bench@example.com"
  password = "bench-password"
}
resource "quorvane_proxy_host" "h" {
  count          = $n
  domain_names   = ["host-\${count.index}.example"]
  forward_scheme = "http"
  forward_host   = "backend-\${count.index}"
  forward_port   = 8000 + count.index
  locations = [{ path = "/api", forward_scheme = "http", forward_host = "api", forward_port = 9000 }]
}
TF
  cat >"$work/builtin/main.tf" <<TF
resource "terraform_data" "h" {
  count = $n
  input = {
    domain_names = ["host-\${count.index}.example"]
    forward_host = "backend-\${count.index}"
    forward_port = 8000 + count.index
  }
}
TF
}

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# Runs one step in a workspace; sets step_s, and for the plug-in also cpu_s,
# peak_kb, conns and reqs.
run_step() {
  local dir=$1 p=$2 step=$3 start end c0 r0
  local -a args
  case $step in
    apply) args=(apply -auto-approve) ;;
    plan) args=(plan -detailed-exitcode) ;;
    destroy) args=(destroy -auto-approve) ;;
  esac
  : >"$work/usage.txt"
  c0=$(server_stat connections)
  r0=$(server_stat requests)
  start=$EPOCHREALTIME
  if ! terraform -chdir="$dir" "${args[@]}" -parallelism="$p" -no-color >"$work/step.out" 2>&1; then
    cat "$work/step.out" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  step_s=$(seconds "$start" "$end")
  conns=$(($(server_stat connections) - c0 - 2))  # the two stats reads are not counted
  reqs=$(($(server_stat requests) - r0))
  cpu_s=$(awk '{ s += $1 + $2 } END { printf "%.2f", s }' "$work/usage.txt")
  peak_kb=$(awk '$3 > m { m = $3 } END { print m + 0 }' "$work/usage.txt")
  starts=$(wc -l <"$work/usage.txt")
}

printf '%-5s %-4s %-8s %9s %9s %6s %9s %9s %7s %6s %8s\n' \
  N P step builtin_s plugin_s ratio plug_cpu peak_KiB starts conns requests
for n in $counts; do
  for p in $parallelisms; do
    rm -rf "$work/plugin" "$work/builtin"
    write_configs "$n"
    terraform -chdir="$work/builtin" init -no-color >/dev/null
    for step in apply plan destroy; do
      run_step "$work/builtin" "$p" "$step"
      builtin_s=$step_s
      run_step "$work/plugin" "$p" "$step"
      ratio=$(awk -v a="$step_s" -v b="$builtin_s" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
      printf '%-5s %-4s %-8s %9s %9s %6s %9s %9s %7s %6s %8s\n' \
        "$n" "$p" "$step" "$builtin_s" "$step_s" "$ratio" "$cpu_s" "$peak_kb" "$starts" "$conns" "$reqs"
    done
  done
done
