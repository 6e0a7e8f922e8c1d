#!/usr/bin/env bash
# Starts the real program RUNS times on a private X server and prints, as medians, the
# time from exec to its window mapped, to the first `tucklo-cli add` it answered, and
# its resident memory 3 s after the start.
#   bench/startup.sh [RUNS] [DATA_FOLDER]
# DATA_FOLDER, when given, is copied for every run as the history to start with (for
# example one filled by a benchmark); otherwise each run starts with an empty history.
set -euo pipefail
if [ -z "${TUCKLO_STARTUP_ON_X:-}" ]; then
  exec env TUCKLO_STARTUP_ON_X=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${TUCKLO_BIN:-$root/build/bin}
runs=${1:-5}
history=${2:-}

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

mapped=() answered=() memory=()
for run in $(seq "$runs"); do
  scratch=$(mktemp -d)
  export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
  export XDG_CACHE_HOME=$scratch/cache XDG_STATE_HOME=$scratch/state XDG_RUNTIME_DIR=$scratch/runtime
  mkdir -p "$HOME" "$XDG_DATA_HOME" && mkdir -m 0700 "$XDG_RUNTIME_DIR"
  if [ -n "$history" ]; then cp -r "$history" "$XDG_DATA_HOME/tucklo"; fi

  start=$(now_ms)
  "$bin/tucklo" >"$scratch/tucklo.log" 2>&1 &
  pid=$!
  window_at="" answer_at=""
  while [ -z "$answer_at" ] || [ -z "$window_at" ]; do
    if [ -z "$window_at" ] && xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then window_at=$(now_ms); fi
    if [ -z "$answer_at" ] && "$bin/tucklo-cli" add "startup run $run" >/dev/null 2>&1; then answer_at=$(now_ms); fi
    kill -0 "$pid" 2>/dev/null || { cat "$scratch/tucklo.log" >&2; exit 1; }
    [ $(( $(now_ms) - start )) -lt 60000 ] || { echo "no answer within a minute" >&2; exit 1; }
  done
  sleep $(awk -v passed=$(( $(now_ms) - start )) 'BEGIN { s = (3000 - passed) / 1000; print (s > 0) ? s : 0 }')
  rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"; wait "$pid" || true
  rm -rf "$scratch"
  mapped+=($(( window_at - start ))) answered+=($(( answer_at - start ))) memory+=($(( rss_kb / 1024 )))
  echo "run $run: window mapped $(( window_at - start )) ms, first add answered $(( answer_at - start )) ms, ${memory[-1]} MB resident"
done
echo "median of $runs: window mapped $(printf '%s\n' "${mapped[@]}" | median) ms," \
  "first add answered $(printf '%s\n' "${answered[@]}" | median) ms," \
  "resident $(printf '%s\n' "${memory[@]}" | median) MB"
