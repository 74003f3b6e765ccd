#!/usr/bin/env bash
# Times one 256 MiB download through the download window beside `curl -o` from the same local
# HTTP server (tests/fixtures/http_files.py), one run each, and reports the ratio and peak memory.
# Usage: bench/download_run.sh   (data in /tmp/dau-bench-http). Runs offscreen unless
# QT_QPA_PLATFORM says otherwise.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/bench
data=/tmp/dau-bench-http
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

# timed NAME COMMAND...: wall seconds; peak RSS (kB) into $data/NAME.rss
timed() {
    local name=$1 t0 t1
    shift
    rm -f "$data/out.bin"
    sync
    t0=$(date +%s.%N)
    /usr/bin/time -v -o "$data/$name.time" "$@" >"$data/$name.log" 2>"$data/$name.err"
    t1=$(date +%s.%N)
    awk '/Maximum resident set size/ {print $6}' "$data/$name.time" >"$data/$name.rss"
    cmp -s "$data/out.bin" "$data/www/bench.bin" || echo "$name: wrong content" >&2
    echo "$t1 - $t0" | bc
}

curl_s=$(timed curl curl -s -o "$data/out.bin" "$url")
window_s=$(timed window "$bench" "$url" "$data/out.bin")
rm -f "$data/out.bin"
printf 'curl -o        %7.3f s   peak RSS %s kB\n' "$curl_s" "$(cat "$data/curl.rss")"
printf 'download window %7.3f s   peak RSS %s kB   (%s)\n' "$window_s" "$(cat "$data/window.rss")" \
    "$(cat "$data/window.log")"
printf 'ratio           %7.2f\n' "$(echo "scale=3; $window_s / $curl_s" | bc)"
