#!/usr/bin/env bash
# Times one 256 MiB download through the download window beside `curl -o` from the same local
# HTTP server (tests/fixtures/http_files.py), one run each per round, and reports wall time, CPU
# time (user + system, less sensitive to other load on the machine), the ratios and peak memory.
# Usage: bench/download_run.sh [ROUNDS]   (default 1; with more, the medians are reported too).
# Data in /tmp/dau-bench-http. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/bench
data=/tmp/dau-bench-http
rounds=${1:-1}
python=/usr/bin/python3
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

for tool in /usr/bin/time curl bc; do
    if ! command -v "$tool" >/dev/null; then
        apt-get install -y time curl bc >/dev/null
        break
    fi
done

cmake -G Ninja -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDAU_BENCH=ON >/dev/null
ninja -C "$build" download_bench >/dev/null
bench=$build/bench/download_bench

mkdir -p "$data/www"
if [ ! -f "$data/www/bench.bin" ]; then
    head -c 268435456 /dev/urandom >"$data/www/bench.bin"
fi

state=$(mktemp -d /tmp/dau-bench-http-srv-XXXXXX)
"$python" "$repo/tests/fixtures/http_files.py" "$state" "$data/www" &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -rf "$state"' EXIT
for _ in $(seq 100); do [ -f "$state/port" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$state/port")/bench.bin"

# timed NAME COMMAND...: wall seconds; peak RSS (kB) into $data/NAME.rss, CPU seconds into
# $data/NAME.cpu
timed() {
    local name=$1 t0 t1
    shift
    rm -f "$data/out.bin"
    sync
    t0=$(date +%s.%N)
    /usr/bin/time -v -o "$data/$name.time" "$@" >"$data/$name.log" 2>"$data/$name.err"
    t1=$(date +%s.%N)
    awk '/Maximum resident set size/ {print $6}' "$data/$name.time" >"$data/$name.rss"
    awk '/User time/ {u = $4} /System time/ {s = $4} END {print u + s}' "$data/$name.time" \
        >"$data/$name.cpu"
    cmp -s "$data/out.bin" "$data/www/bench.bin" || echo "$name: wrong content" >&2
    echo "$t1 - $t0" | bc
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { echo "scale=3; $1 / $2" | bc; }
walls_curl=() walls_window=() cpus_curl=() cpus_window=()
for round in $(seq "$rounds"); do
    curl_s=$(timed curl curl -s -o "$data/out.bin" "$url")
    window_s=$(timed window "$bench" "$url" "$data/out.bin")
    walls_curl+=("$curl_s") walls_window+=("$window_s")
    cpus_curl+=("$(cat "$data/curl.cpu")") cpus_window+=("$(cat "$data/window.cpu")")
    echo "round $round"
    printf '  curl -o          wall %7.3f s   cpu %6.2f s   peak RSS %s kB\n' "$curl_s" \
        "$(cat "$data/curl.cpu")" "$(cat "$data/curl.rss")"
    printf '  download window  wall %7.3f s   cpu %6.2f s   peak RSS %s kB   (%s)\n' "$window_s" \
        "$(cat "$data/window.cpu")" "$(cat "$data/window.rss")" "$(cat "$data/window.log")"
    printf '  ratio            wall %7.2f     cpu %6.2f\n' "$(ratio "$window_s" "$curl_s")" \
        "$(ratio "$(cat "$data/window.cpu")" "$(cat "$data/curl.cpu")")"
done
rm -f "$data/out.bin"
if [ "$rounds" -gt 1 ]; then
    printf 'medians: wall curl %.3f s, window %.3f s, ratio %.2f; cpu curl %.2f s, window %.2f s, ratio %.2f\n' \
        "$(median "${walls_curl[@]}")" "$(median "${walls_window[@]}")" \
        "$(ratio "$(median "${walls_window[@]}")" "$(median "${walls_curl[@]}")")" \
        "$(median "${cpus_curl[@]}")" "$(median "${cpus_window[@]}")" \
        "$(ratio "$(median "${cpus_window[@]}")" "$(median "${cpus_curl[@]}")")"
fi
