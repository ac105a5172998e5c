#!/usr/bin/env bash
# Figures of N proxy hosts against the local test server, for each N and
# each parallelism, beside two floors measured in the same run:
#   - stub: the schema stub (bench/schema_stub.cpp), a plug-in that serves
#     the proxy host's schema and keeps the planned state without any REST
#     call: what Terraform itself costs for this schema;
#   - terraform_data: N of Terraform's built-in resource, no plug-in.
# The provider runs twice, without the trust variables and with SSL_CERT_DIR
# (and SSL_CERT_FILE) set, as on many machines; BEFORE=<plug-in executable>
# adds another build of the provider, run both ways too, for a before/after.
#
# Each run takes the three steps (apply, plan with nothing to change,
# destroy) of every subject, one subject after the other at each step, in
# the opposite order in the next run, so that each pair of figures comes
# from the same minutes. Printed per step and subject, as medians over the
# runs: the wall time; the plug-in's CPU time (user + system, summed over
# the plug-in processes that Terraform starts for the step) and peak memory
# (the largest maximum resident set of those processes); the plug-in starts;
# the TCP connections and requests the server saw; and the wall time as the
# median of the per-run ratios to the stub and to terraform_data.
#
# usage: bench/proxy_hosts.sh <build dir> [counts] [parallelisms] [runs]
#   e.g. bench/proxy_hosts.sh build 500 "10 50" 5
#   LATENCY_MS=<ms> makes the test server wait that long before each
#   request (default 0).
set -euo pipefail

if (($# < 1)); then
  sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
build=$(realpath "$1")
counts=${2:-500}
parallelisms=${3:-10 50}
runs=${4:-5}
latency=${LATENCY_MS:-0}
plugin=$build/terraform-provider-quorvane
stub=$build/bench/schema_stub/terraform-provider-quorvane
server_bin=$build/testserver/quorvane-testserver
before=${BEFORE:+$(realpath "$BEFORE")}
for f in "$plugin" "$stub" "$server_bin" ${before:+"$before"}; do
  [[ -x $f ]] || { echo "not built: $f" >&2; exit 2; }
done
command -v terraform >/dev/null || { echo "terraform is not on the PATH" >&2; exit 2; }
command -v curl >/dev/null || { echo "curl is not on the PATH" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is missing" >&2; exit 2; }

# The trust variables of the run "with SSL_CERT_DIR": the caller's, else
# libcurl's default directory; none at all in the others.
trust_dir=${SSL_CERT_DIR:-/etc/ssl/certs}
trust_file=${SSL_CERT_FILE:-}
unset SSL_CERT_DIR SSL_CERT_FILE
export CHECKPOINT_DISABLE=1 TF_IN_AUTOMATION=1 TF_INPUT=0
unset TF_LOG TF_LOG_CORE TF_LOG_PROVIDER TF_LOG_PATH TF_REATTACH_PROVIDERS QUORVANE_URL QUORVANE_USERNAME \
  QUORVANE_PASSWORD
while IFS= read -r name; do unset "$name"; done < <(compgen -e | grep -E '^TF_LOG_' || true)

# shellcheck source=scripts/testserver.sh
source "$(dirname "$0")/../scripts/testserver.sh"

# --- the test server -------------------------------------------------------
start_testserver "$server_bin" --user bench@example.com:bench-password
url=$testserver_url
curl -fsS -X POST -d "{\"ms\": $latency}" "$url/__test/latency" >/dev/null
server_stat() { curl -fsS "$url/__test/stats" | sed -E "s/.*\"$1\":([0-9]+).*/\\1/"; }

# --- the subjects ------------------------------------------------------------
# Each has a workspace, a CLI configuration whose dev_overrides name a
# wrapper that runs the plug-in under GNU time, and its environment.
subjects=(provider provider+dir stub terraform_data)
[[ -n $before ]] && subjects=(before before+dir "${subjects[@]}")
declare -A exe=([provider]=$plugin [provider+dir]=$plugin [stub]=$stub [before]=$before [before+dir]=$before)
declare -A address=([stub]=terraform.local/bench/quorvane)
for s in provider provider+dir before before+dir; do address[$s]=terraform.local/quorvane/quorvane; done
with_trust="SSL_CERT_DIR=$trust_dir${trust_file:+ SSL_CERT_FILE=$trust_file}"
declare -A trust=([provider+dir]=$with_trust [before+dir]=$with_trust)
for s in "${subjects[@]}"; do
  dir=$work/$s
  mkdir -p "$dir/plugin" "$dir/ws"
  if [[ $s == terraform_data ]]; then
    : >"$dir/cli.tfrc"  # nothing of the caller's
    continue
  fi
  cat >"$dir/plugin/terraform-provider-quorvane" <<WRAP
#!/bin/sh
exec /usr/bin/time -f '%U %S %M' -a -o "$dir/usage.txt" "${exe[$s]}" "\$@"
WRAP
  chmod +x "$dir/plugin/terraform-provider-quorvane"
  cat >"$dir/cli.tfrc" <<TFRC
provider_installation {
  dev_overrides {
    "${address[$s]}" = "$dir/plugin"
  }
  direct {}
}
TFRC
done

write_config() {
  local s=$1 n=$2 ws=$work/$1/ws
  if [[ $s == terraform_data ]]; then
    cat >"$ws/main.tf" <<TF
resource "terraform_data" "h" {
  count = $n
  input = {
    domain_names = ["host-\${count.index}.example"]
    forward_host = "backend-\${count.index}"
    forward_port = 8000 + count.index
  }
}
TF
    TF_CLI_CONFIG_FILE=$work/$s/cli.tfrc terraform -chdir="$ws" init -no-color >/dev/null
    return
  fi
  cat >"$ws/main.tf" <<TF
terraform {
  required_providers {
    quorvane = { source = "${address[$s]}" }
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
}

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# Runs one step of a subject; appends its figures to the samples.
run_step() {
  local s=$1 n=$2 p=$3 step=$4 run=$5 dir=$work/$1 start end c0 r0 wall cpu peak starts
  local -a args env=(env)
  case $step in
    apply) args=(apply -auto-approve) ;;
    plan) args=(plan -detailed-exitcode) ;;
    destroy) args=(destroy -auto-approve) ;;
  esac
  env+=("TF_CLI_CONFIG_FILE=$dir/cli.tfrc")
  # shellcheck disable=SC2206  # the variables split at blanks
  [[ -n ${trust[$s]:-} ]] && env+=(${trust[$s]})
  : >"$dir/usage.txt"
  c0=$(server_stat connections)
  r0=$(server_stat requests)
  start=$EPOCHREALTIME
  if ! "${env[@]}" terraform -chdir="$dir/ws" "${args[@]}" -parallelism="$p" -no-color >"$dir/step.out" 2>&1; then
    echo "$s: terraform ${args[*]} failed:" >&2
    cat "$dir/step.out" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  wall=$(seconds "$start" "$end")
  cpu=$(awk '{ s += $1 + $2 } END { printf "%.2f", s }' "$dir/usage.txt")
  peak=$(awk '$3 > m { m = $3 } END { printf "%.1f", m / 1024 }' "$dir/usage.txt")
  starts=$(wc -l <"$dir/usage.txt")
  # The two reads of the statistics are not counted.
  echo "$n $p $step $s $run $wall $cpu $peak $starts $(($(server_stat connections) - c0 - 2))" \
    "$(($(server_stat requests) - r0))" >>"$work/samples.txt"
}

# --- the runs ------------------------------------------------------------------
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "terraform: $(TF_CLI_CONFIG_FILE=$work/terraform_data/cli.tfrc terraform version | head -1)"
echo "runs: $runs per figure, paired and interleaved, the order of the subjects reversed at each run"
echo "test server latency: $latency ms per request"
echo "logging: TF_LOG, TF_LOG_CORE, TF_LOG_PROVIDER, TF_LOG_PATH and every other TF_LOG_* unset"
echo "trust variables: none, except in the runs marked +dir: $with_trust"
echo "provider: $plugin"
[[ -n $before ]] && echo "before: $before"
: >"$work/samples.txt"
for n in $counts; do
  for s in "${subjects[@]}"; do write_config "$s" "$n"; done
  for p in $parallelisms; do
    for ((run = 0; run < runs; run++)); do
      order=("${subjects[@]}")
      if ((run % 2)); then
        order=()
        for ((i = ${#subjects[@]} - 1; i >= 0; i--)); do order+=("${subjects[i]}"); done
      fi
      for step in apply plan destroy; do
        for s in "${order[@]}"; do run_step "$s" "$n" "$p" "$step" "$run"; done
      done
    done
  done
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo

# --- the figures ----------------------------------------------------------------
# Medians over the runs; the ratios are medians of the per-run ratios.
awk -v subjects="${subjects[*]}" '
  function median(list,   v, k, n, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  {
    key = $1 " " $2 " " $3
    if (!(key in seen)) { seen[key] = 1; keys[++nkeys] = key }
    k = key " " $4
    wall[k] = wall[k] " " $6; cpu[k] = cpu[k] " " $7; peak[k] = peak[k] " " $8
    starts[k] = starts[k] " " $9; conns[k] = conns[k] " " $10; reqs[k] = reqs[k] " " $11
    w[key " " $4 " " $5] = $6; runs[key " " $5] = 1
  }
  END {
    ns = split(subjects, subject, " ")
    printf "%-5s %-4s %-8s %-15s %8s %7s %9s %6s %6s %8s %8s %8s\n", "N", "P", "step", "subject", "wall_s", \
      "cpu_s", "peak_MiB", "starts", "conns", "requests", "vs_stub", "vs_data"
    for (i = 1; i <= nkeys; i++) {
      key = keys[i]
      for (j = 1; j <= ns; j++) {
        s = subject[j]; k = key " " s
        vs = ""; vd = ""
        for (r in runs) {
          split(r, part, " "); if (part[1] " " part[2] " " part[3] != key) continue
          run = part[4]
          if (w[key " stub " run] > 0) vs = vs " " w[k " " run] / w[key " stub " run]
          if (w[key " terraform_data " run] > 0) vd = vd " " w[k " " run] / w[key " terraform_data " run]
        }
        plugin = s != "terraform_data"
        printf "%-5s %-4s %-8s %-15s %8.2f %7s %9s %6s %6s %8s %8.2f %8.2f\n", part0(key, 1), part0(key, 2), \
          part0(key, 3), s, median(wall[k]), plugin ? sprintf("%.2f", median(cpu[k])) : "-", \
          plugin ? sprintf("%.1f", median(peak[k])) : "-", plugin ? median(starts[k]) : "-", \
          median(conns[k]), median(reqs[k]), median(vs), median(vd)
      }
    }
  }
  function part0(key, i,   p) { split(key, p, " "); return p[i] }
' "$work/samples.txt"
