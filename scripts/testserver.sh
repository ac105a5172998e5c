# shellcheck shell=bash
# The local test server for the scripts that run terraform against it
# (scripts/run-example.sh, bench/proxy_hosts.sh); sourced, not run. It makes
# the temporary folder $work and, at exit, stops the server and removes the
# folder.
#
# start_testserver PROGRAM [ARGS...] starts PROGRAM on a free port with the
# arguments, waits until it listens and sets testserver_url to its address
# (http://127.0.0.1:PORT); exits the script when the server does not start.
work=$(mktemp -d)
testserver_pid=
cleanup_testserver() {
  [[ -n $testserver_pid ]] && kill "$testserver_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup_testserver EXIT

start_testserver() {
  local line=
  coproc TESTSERVER { exec "$@" --port 0; }
  testserver_pid=$TESTSERVER_PID
  read -r line <&"${TESTSERVER[0]}" || true
  [[ $line == "listening on http://127.0.0.1:"* ]] || { echo "the test server did not start: $line" >&2; exit 1; }
  testserver_url=${line#listening on }
}
