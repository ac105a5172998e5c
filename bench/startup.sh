#!/usr/bin/env bash
# Start-up figures of a provider plug-in, over repeated runs, beside those of
# the floor program (bench/startup_floor.c, built as bench/startup_floor next
# to the plug-in: a fresh P-256 key and certificate, a UNIX socket, the
# handshake line, nothing else), measured alternately in the same run:
#   - the median time from start to the handshake line (mutual TLS on, as
#     Terraform starts it; includes the fork of this shell);
#   - the peak memory (maximum resident set) after the handshake, and the
#     plug-in's over a whole `terraform plan` (schema and validation calls);
#   - the median time of `terraform plan` on a configuration with only the
#     provider, beside the same plan without it.
#
# usage: bench/startup.sh <plug-in executable> <registry address> [runs]
#   e.g. bench/startup.sh build/terraform-provider-quorvane terraform.local/quorvane/quorvane
#   FLOOR=<executable> names another floor program.
set -euo pipefail

if (($# < 2)); then
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
plugin=$(realpath "$1")
address=$2
runs=${3:-20}
type=${address##*/}
floor=$(realpath "${FLOOR:-$(dirname "$plugin")/bench/startup_floor}")
for f in "$plugin" "$floor"; do [[ -x $f ]] || { echo "not an executable: $f" >&2; exit 2; }; done
command -v terraform >/dev/null || { echo "terraform is not on the PATH" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CHECKPOINT_DISABLE=1 TF_IN_AUTOMATION=1 TF_INPUT=0
unset TF_LOG TF_LOG_PROVIDER TF_LOG_PATH TF_REATTACH_PROVIDERS

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.10g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
max() { sort -n | tail -1; }
millis() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'; }

# --- start to handshake line ------------------------------------------------
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=localhost \
  -addext subjectAltName=DNS:localhost -days 1 -keyout "$work/client.key" -out "$work/client.crt" 2>/dev/null
mkdir -p "$work/sockets"
# handshake EXE PREFIX: starts it as Terraform would, waits for its
# handshake line and appends the time and the peak memory so far to the
# arrays <PREFIX>_ms and <PREFIX>_kb.
handshake() {
  local exe=$1 start end line
  local -n times=${2}_ms peaks=${2}_kb
  start=$EPOCHREALTIME
  coproc PLUGIN {
    TF_PLUGIN_MAGIC_COOKIE=d602bf8f470bc67ca7faa0386276bbdd4330efaf76d1a219cb4d6991ca9872b2 \
      PLUGIN_PROTOCOL_VERSIONS=5,6 PLUGIN_CLIENT_CERT="$client_cert" \
      PLUGIN_UNIX_SOCKET_DIR="$work/sockets" exec "$exe" 2>/dev/null
  }
  read -r line <&"${PLUGIN[0]}"
  end=$EPOCHREALTIME
  [[ $line == 1\|6\|unix\|* ]] || { echo "unexpected handshake from $exe: $line" >&2; exit 1; }
  times+=("$(millis "$start" "$end")")
  peaks+=("$(awk '/^VmHWM/ { print $2 }' "/proc/$PLUGIN_PID/status")")
  kill "$PLUGIN_PID"
  wait "$PLUGIN_PID" 2>/dev/null || true
}
client_cert=$(<"$work/client.crt")
plugin_ms=() plugin_kb=() floor_ms=() floor_kb=()
for ((i = 0; i < runs; i++)); do
  handshake "$plugin" plugin
  handshake "$floor" floor
done
rm -f "$work"/sockets/*

# --- terraform plan with and without the provider ----------------------------
mkdir -p "$work/with" "$work/without" "$work/measured"
cat >"$work/cli.tfrc" <<TFRC
provider_installation {
  dev_overrides {
    "$address" = "$(dirname "$plugin")"
  }
  direct {}
}
TFRC
cat >"$work/without/main.tf" <<'TF'
output "greeting" { value = "hello" }
TF
cat >"$work/with/main.tf" <<TF
terraform {
  required_providers {
    $type = { source = "$address" }
  }
}
provider "$type" {}
output "greeting" { value = "hello" }
TF
export TF_CLI_CONFIG_FILE=$work/cli.tfrc

plan_ms() {
  local dir=$1 start end
  start=$EPOCHREALTIME
  terraform -chdir="$dir" plan -no-color >"$work/plan.out" 2>&1 || { cat "$work/plan.out" >&2; exit 1; }
  end=$EPOCHREALTIME
  millis "$start" "$end"
}
with_ms=()
without_ms=()
for ((i = 0; i < runs; i++)); do
  without_ms+=("$(plan_ms "$work/without")")
  with_ms+=("$(plan_ms "$work/with")")
done

# Peak memory over a plan: the plug-in runs under GNU time through a wrapper
# that Terraform starts in its place.
cat >"$work/measured/terraform-provider-$type" <<WRAP
#!/bin/sh
exec /usr/bin/time -f %M -a -o "$work/peak.txt" "$plugin" "\$@"
WRAP
chmod +x "$work/measured/terraform-provider-$type"
sed "s|\"$(dirname "$plugin")\"|\"$work/measured\"|" "$work/cli.tfrc" >"$work/measured.tfrc"
TF_CLI_CONFIG_FILE=$work/measured.tfrc terraform -chdir="$work/with" plan -no-color >/dev/null

# --- figures -------------------------------------------------------------------
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
with=$(printf '%s\n' "${with_ms[@]}" | median | xargs printf '%.1f')
without=$(printf '%s\n' "${without_ms[@]}" | median | xargs printf '%.1f')
plugin_start=$(printf '%s\n' "${plugin_ms[@]}" | median | xargs printf '%.3f')
floor_start=$(printf '%s\n' "${floor_ms[@]}" | median | xargs printf '%.3f')
plugin_idle=$(printf '%s\n' "${plugin_kb[@]}" | median)
floor_idle=$(printf '%s\n' "${floor_kb[@]}" | median)
plan_peak=$(max <"$work/peak.txt")
printf 'plug-in:                          %s\n' "$plugin"
printf 'floor:                            %s\n' "$floor"
printf 'runs:                             %d\n' "$runs"
printf '                                  %12s %12s %8s\n' plug-in floor ratio
printf 'start to handshake, median (ms):  %12s %12s %8s\n' "$plugin_start" "$floor_start" "$(ratio "$plugin_start" "$floor_start")"
printf 'start to handshake, max (ms):     %12s %12s\n' "$(printf '%s\n' "${plugin_ms[@]}" | max)" "$(printf '%s\n' "${floor_ms[@]}" | max)"
printf 'peak memory at handshake (KiB):   %12s %12s %8s\n' "$plugin_idle" "$floor_idle" "$(ratio "$plugin_idle" "$floor_idle")"
printf 'peak memory over a plan (KiB):    %12s %12s %8s   (%d plug-in starts)\n' "$plan_peak" "$floor_idle" \
  "$(ratio "$plan_peak" "$floor_idle")" "$(wc -l <"$work/peak.txt")"
printf 'terraform plan without provider:  %s ms (median)\n' "$without"
printf 'terraform plan with provider:     %s ms (median), %s times the plan without\n' "$with" "$(ratio "$with" "$without")"
