#!/usr/bin/env bash
# Start-up figures of a provider plug-in, over repeated runs, beside those of
# the floor program (bench/startup_floor.c, built as bench/startup_floor next
# to the plug-in: a fresh P-256 key and certificate, a UNIX socket, the
# handshake line, nothing else), measured alternately in the same run:
#   - the median time from the exec to the handshake line (mutual TLS on, as
#     Terraform starts it), taken by bench/plugin_host for both programs;
#   - the peak memory (maximum resident set) at the handshake, and the
#     plug-in's over a whole `terraform plan` (schema and validation calls);
#   - the median time from the last call to the exit: Terraform ends a
#     plug-in with plugin.GRPCController/Shutdown and waits for its exit;
#     bench/plugin_host makes one call and Shutdown as Terraform does and
#     times from Shutdown's reply to the exit;
#   - the median time of `terraform plan` on a configuration with only the
#     provider, beside the same plan without it.
# BEFORE=<plug-in executable> measures another build beside the plug-in, in
# the same alternation, for a before/after.
#
# usage: bench/startup.sh <plug-in executable> <registry address> [runs]
#   e.g. bench/startup.sh build/terraform-provider-quorvane terraform.local/quorvane/quorvane
#   FLOOR=<executable> names another floor program, HOST=<executable>
#   another bench/plugin_host.
set -euo pipefail

if (($# < 2)); then
  sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
plugin=$(realpath "$1")
address=$2
runs=${3:-20}
type=${address##*/}
floor=$(realpath "${FLOOR:-$(dirname "$plugin")/bench/startup_floor}")
host=$(realpath "${HOST:-$(dirname "$plugin")/bench/plugin_host}")
before=${BEFORE:+$(realpath "$BEFORE")}
for f in "$plugin" "$floor" "$host" ${before:+"$before"}; do
  [[ -x $f ]] || { echo "not an executable: $f" >&2; exit 2; }
done
command -v terraform >/dev/null || { echo "terraform is not on the PATH" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CHECKPOINT_DISABLE=1 TF_IN_AUTOMATION=1 TF_INPUT=0
unset TF_LOG TF_LOG_PROVIDER TF_LOG_PATH TF_REATTACH_PROVIDERS

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.10g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
max() { sort -n | tail -1 | xargs printf '%.3f'; }
millis() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'; }

# --- exec to handshake line, last call to exit --------------------------------
# start MODE EXE PREFIX: one start through plugin_host; appends the exec to
# line time, the peak memory and, for "exit", the reply to exit time to the
# arrays <PREFIX>_ms, <PREFIX>_kb and <PREFIX>_exit.
start() {
  local mode=$1 exe=$2 ms kb exit_ms
  local -n times=${3}_ms peaks=${3}_kb exits=${3}_exit
  read -r ms kb exit_ms < <("$host" "$mode" "$exe") || true
  [[ -n $kb ]] || { echo "bench/plugin_host $mode failed for $exe" >&2; exit 1; }
  times+=("$ms")
  peaks+=("$kb")
  [[ $mode == exit ]] && exits+=("$exit_ms")
  return 0
}
plugin_ms=() plugin_kb=() plugin_exit=() floor_ms=() floor_kb=() floor_exit=() before_ms=() before_kb=() before_exit=()
for ((i = 0; i < runs; i++)); do
  start line "$plugin" plugin
  start line "$floor" floor
  start exit "$plugin" plugin
  [[ -n $before ]] && start exit "$before" before
done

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
# The before build, under the plug-in's name in a directory of its own.
if [[ -n $before ]]; then
  mkdir -p "$work/before"
  ln -s "$before" "$work/before/terraform-provider-$type"
  sed "s|\"$(dirname "$plugin")\"|\"$work/before\"|" "$work/cli.tfrc" >"$work/before.tfrc"
fi

plan_ms() {
  local dir=$1 start end
  start=$EPOCHREALTIME
  terraform -chdir="$dir" plan -no-color >"$work/plan.out" 2>&1 || { cat "$work/plan.out" >&2; exit 1; }
  end=$EPOCHREALTIME
  millis "$start" "$end"
}
with_ms=() without_ms=() before_plan_ms=()
for ((i = 0; i < runs; i++)); do
  without_ms+=("$(plan_ms "$work/without")")
  with_ms+=("$(plan_ms "$work/with")")
  [[ -n $before ]] && before_plan_ms+=("$(TF_CLI_CONFIG_FILE=$work/before.tfrc plan_ms "$work/with")")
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
med() { local -n values=$1; printf '%s\n' "${values[@]}" | median | xargs printf "${2:-%.3f}"; }
maxof() { local -n values=$1; printf '%s\n' "${values[@]}" | max; }
with=$(med with_ms %.1f)
without=$(med without_ms %.1f)
plugin_start=$(med plugin_ms)
floor_start=$(med floor_ms)
plugin_idle=$(med plugin_kb %s)
floor_idle=$(med floor_kb %s)
plan_peak=$(sort -n "$work/peak.txt" | tail -1)
printf 'plug-in:                          %s\n' "$plugin"
printf 'floor:                            %s\n' "$floor"
[[ -n $before ]] && printf 'before:                           %s\n' "$before"
printf 'runs:                             %d\n' "$runs"
# The before column, when there is one.
b() { [[ -n $before ]] && printf ' %12s' "$1"; printf '\n'; }
printf '                                  %12s %12s %8s' plug-in floor ratio; b before
printf 'exec to handshake, median (ms):   %12s %12s %8s' "$plugin_start" "$floor_start" "$(ratio "$plugin_start" "$floor_start")"
b "$(med before_ms)"
printf 'exec to handshake, max (ms):      %12s %12s %8s' "$(maxof plugin_ms)" "$(maxof floor_ms)" ""
b "$(maxof before_ms)"
printf 'peak memory at handshake (KiB):   %12s %12s %8s' "$plugin_idle" "$floor_idle" "$(ratio "$plugin_idle" "$floor_idle")"
b "$(med before_kb %s)"
printf 'peak memory over a plan (KiB):    %12s %12s %8s   (%d plug-in starts)\n' "$plan_peak" "$floor_idle" \
  "$(ratio "$plan_peak" "$floor_idle")" "$(wc -l <"$work/peak.txt")"
printf 'last call to exit, median (ms):   %12s %12s %8s' "$(med plugin_exit)" "" ""
b "$(med before_exit)"
printf 'last call to exit, max (ms):      %12s %12s %8s' "$(maxof plugin_exit)" "" ""
b "$(maxof before_exit)"
printf 'terraform plan without provider:  %s ms (median)\n' "$without"
printf 'terraform plan with provider:     %s ms (median), %s times the plan without\n' "$with" "$(ratio "$with" "$without")"
if [[ -n $before ]]; then
  before_plan=$(med before_plan_ms %.1f)
  printf 'terraform plan with before:       %s ms (median), %s times the plan without\n' "$before_plan" \
    "$(ratio "$before_plan" "$without")"
fi
