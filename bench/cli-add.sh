#!/usr/bin/env bash
# Times `tucklo-cli add TEXT` against the real program holding N items.
#   bench/cli-add.sh N [CALLS]
# Makes a scratch installation with N distinct texts of about 210 characters, starts
# build/bin/tucklo on it under Xvfb, waits until it answers on its socket, times CALLS
# (50) adds of new texts and prints the median in milliseconds. Then times one
# `tucklo-cli add --batch` of 20,000 new texts and prints its rate.
# Run it while no build runs: flock /tmp/tucklo-build.lock bench/cli-add.sh 100000
set -euo pipefail
n=${1:?usage: bench/cli-add.sh N [CALLS]}
calls=${2:-50}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${TUCKLO_BIN:-$root/build/bin}

scratch=$(mktemp -d /tmp/tucklo-cli-add-XXXXXX)
wrapper_pid=
cleanup() {
    # Ending tucklo ends the session bus and the X server that were started for it.
    if [[ -s $scratch/tucklo.pid ]]; then
        kill -TERM "$(cat "$scratch/tucklo.pid")" 2>/dev/null || true
    fi
    if [[ -n $wrapper_pid ]]; then
        wait "$wrapper_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

export HOME=$scratch
export XDG_DATA_HOME=$scratch/.local/share XDG_CONFIG_HOME=$scratch/.config
export XDG_CACHE_HOME=$scratch/.cache XDG_STATE_HOME=$scratch/.local/state
export XDG_RUNTIME_DIR=$scratch/runtime
unset QT_QPA_PLATFORM SESSION_MANAGER
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
settings=$XDG_DATA_HOME/tucklo/QuillonSettings/

QT_QPA_PLATFORM=offscreen "$bin/tucklo_bench" --write-history "$settings" "$n"

xvfb-run -a dbus-run-session -- sh -c 'echo $$ >"$1"; exec "$2"' sh "$scratch/tucklo.pid" "$bin/tucklo" \
    >"$scratch/tucklo.out" 2>&1 &
wrapper_pid=$!

# Waits until the program answers a request ("set" of a harmless value).
answered=
for _ in $(seq 1 600); do
    if "$bin/tucklo-cli" set "General Settings" UserName bench 2>/dev/null | grep -q '"ok":true'; then
        answered=1
        break
    fi
    sleep 0.1
done
[[ -n $answered ]] || { echo "tucklo did not answer; its output:" >&2; cat "$scratch/tucklo.out" >&2; exit 1; }

# Bash's own clock: a `date` run would add its own start to every call measured.
now_us() { echo "${EPOCHREALTIME/./}"; }
times=()
for i in $(seq 1 "$calls"); do
    text="Bench call $i at $n items: a new text that no item holds yet, long enough to look like a copy."
    start=${EPOCHREALTIME/./}
    "$bin/tucklo-cli" add "$text" >/dev/null
    end=${EPOCHREALTIME/./}
    times+=($((end - start)))
done
printf '%s\n' "${times[@]}" | sort -n | awk -v n="$n" -v calls="$calls" '
    { t[NR] = $1 }
    END {
        median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "tucklo-cli add at %d items: median %.1f ms of %d calls (min %.1f, max %.1f)\n",
            n, median / 1000, calls, t[1] / 1000, t[NR] / 1000
    }'

if "$bin/tucklo-cli" --help | grep -q -- '--batch'; then
    batch=20000
    python3 -c '
import sys
n = int(sys.argv[1])
sys.stdout.write("".join("Batch text %d: a snippet imported from a script, about as long as a copied sentence or two. %s\0" % (i, "x" * (i % 90)) for i in range(n)))
' "$batch" >"$scratch/batch.txt"
    start=$(now_us)
    "$bin/tucklo-cli" add --batch <"$scratch/batch.txt" >"$scratch/batch.json"
    end=$(now_us)
    awk -v ns=$(((end - start) * 1000)) -v batch="$batch" -v n="$n" 'BEGIN {
        printf "tucklo-cli add --batch of %d texts at %d items: %.0f ms, %.0f items/s\n",
            batch, n, ns / 1e6, batch / (ns / 1e9) }'
    cat "$scratch/batch.json"
fi
