#!/usr/bin/env bash
# The update run (update_bench) and lftp, alternately, fetching one 30 MiB file over a line that
# cuts every data connection after 5 MiB (tests/fixtures/ftp_fault_proxy.py in front of the python
# test server). Prints wall times, whether the file came whole, and the bytes fetched twice.
# Usage: bench/cut_run.sh [ROUNDS]   (default 3). Data and logs go to /tmp/dau-bench/cut.
# DAU_BENCH_CUT_OPTIONS replaces the proxy's options (default "--cut-data-after 5242880"), e.g.
# "--cut-data-after 5242880 --refuse-rest --max-cuts 4" for a server without REST.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/bench
data=/tmp/dau-bench/cut
rounds=${1:-3}
python=/usr/bin/python3
password=senhabench # update_bench logs in with this one
size=31457280       # fiscal/big30.bin
cut=5242880         # bytes a data connection carries before the proxy cuts it (default)
limit=900           # seconds either side may take before it counts as hung
read -ra proxy_options <<<"${DAU_BENCH_CUT_OPTIONS:---cut-data-after $cut}"

for tool in lftp bc cmp timeout; do
    if ! command -v "$tool" >/dev/null; then
        apt-get install -y lftp bc diffutils coreutils >/dev/null
        break
    fi
done

nice cmake -G Ninja -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDAU_BENCH=ON >/dev/null
nice ninja -C "$build" update_bench >/dev/null
bench=$build/bench/update_bench

root=$data/root
mkdir -p "$root/fiscal/Arquivos_dlls" "$root/fiscal/NFe"
if [ "$(stat -c %s "$root/fiscal/big30.bin" 2>/dev/null)" != "$size" ]; then
    head -c "$size" /dev/urandom >"$root/fiscal/big30.bin"
fi
logs=$data/logs
mkdir -p "$logs"

server_state='' server_pid='' proxy_state='' proxy_pid=''
wait_for_port() { # STATE_DIR PID
    for _ in $(seq 100); do
        [ -f "$1/port" ] && return 0
        kill -0 "$2" 2>/dev/null || break
        sleep 0.1
    done
    echo "cut_run: a server did not start" >&2
    exit 1
}
stop_proxy() {
    if [ -n "$proxy_pid" ]; then
        kill "$proxy_pid" 2>/dev/null || true
        wait "$proxy_pid" 2>/dev/null || true
    fi
    [ -z "$proxy_state" ] || rm -rf "$proxy_state"
    proxy_pid='' proxy_state=''
}
cleanup() {
    stop_proxy
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    [ -z "$server_state" ] || rm -rf "$server_state"
}
trap cleanup EXIT

# One server for the whole run; a fresh proxy (fresh counters) for every fetch.
server_state=$(mktemp -d /tmp/dau-bench-srv-XXXXXX)
"$python" "$repo/tests/fixtures/ftp_server.py" "$server_state" "$root" "$password" \
    2>"$logs/server.err" &
server_pid=$!
wait_for_port "$server_state" "$server_pid"
server_port=$(cat "$server_state/port")
start_proxy() {
    proxy_state=$(mktemp -d /tmp/dau-bench-proxy-XXXXXX)
    "$python" "$repo/tests/fixtures/ftp_fault_proxy.py" "$proxy_state" "$server_port" \
        "${proxy_options[@]}" 2>"$logs/proxy.err" &
    proxy_pid=$!
    wait_for_port "$proxy_state" "$proxy_pid"
    proxy_port=$(cat "$proxy_state/port")
    touch "$proxy_state/transfers" "$proxy_state/events" # a fetch may open no data connection
}
# The proxy notes a data connection once both of its sides have closed, a moment after the
# client exits: read data_bytes until it holds still.
settled_data_bytes() {
    local last now
    last=$(cat "$proxy_state/data_bytes")
    for _ in $(seq 20); do
        sleep 0.2
        now=$(cat "$proxy_state/data_bytes")
        [ "$now" = "$last" ] && break
        last=$now
    done
    echo "$last"
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
field() { tr " " "\n" <"$2" | sed -n "s/^$1=//p"; }

# fetch SIDE ROUND TARGET_FILE COMMAND...: runs one side through a fresh proxy; prints a report
# line and leaves wall seconds, bytes fetched twice and whole (1/0) in last_*.
fetch() {
    local side=$1 round=$2 target=$3
    shift 3
    local log=$logs/$side-$round t0 t1 rc=0 total listings retr cuts whole
    sync # the previous round's write-back lands on nobody's clock
    t0=$(date +%s.%N)
    timeout "$limit" "$@" >"$log.out" 2>"$log.err" || rc=$?
    t1=$(date +%s.%N)
    total=$(settled_data_bytes)
    # Listings come back on data connections too; the proxy names each connection's command.
    listings=$(awk '$1 == "LIST" || $1 == "NLST" || $1 == "MLSD" {s += $2} END {print s + 0}' \
        "$proxy_state/transfers")
    retr=$(awk '$1 == "RETR" {n++} END {print n + 0}' "$proxy_state/transfers")
    cuts=$(awk '$1 == "cut-data" {n++} END {print n + 0}' "$proxy_state/events")
    cp "$proxy_state/transfers" "$log.transfers"
    cp "$proxy_state/events" "$log.events"
    stop_proxy
    whole=0
    cmp -s "$target" "$root/fiscal/big30.bin" && whole=1
    last_seconds=$(echo "$t1 - $t0" | bc)
    last_twice=$((total - listings - size))
    last_whole=$whole
    printf 'round %s %-7s %8.3f s  exit %s  %s  cuts %s  RETR connections %s  data %s B (listings %s B)  fetched twice %s B\n' \
        "$round" "$side" "$last_seconds" "$rc" "$([ "$whole" = 1 ] && echo "whole" || echo "FILE NOT WHOLE")" \
        "$cuts" "$retr" "$total" "$listings" "$last_twice"
    if [ "$whole" != 1 ] || [ "$rc" != 0 ]; then
        sed 's/^/    /' "$log.err" | tail -3
    fi
}

prog_s=() prog_twice=() lftp_s=() lftp_twice=()
prog_whole=0 lftp_whole=0
for i in $(seq "$rounds"); do
    start_proxy
    rm -rf "$data/inst"
    fetch program "$i" "$data/inst/big30.bin" \
        env DAU_BENCH_FTP_PORT="$proxy_port" "$bench" "$root" "$data/inst"
    prog_s+=("$last_seconds") prog_twice+=("$last_twice")
    prog_whole=$((prog_whole + last_whole))
    [ -z "$(field seconds "$logs/program-$i.out")" ] ||
        echo "    update_bench: $(cat "$logs/program-$i.out")"

    start_proxy
    rm -rf "$data/lftp" && mkdir -p "$data/lftp"
    fetch lftp "$i" "$data/lftp/dest/big30.bin" lftp -e "set net:max-retries 10; \
set net:reconnect-interval-base 2; set net:reconnect-interval-multiplier 1.5; set net:timeout 20; \
mirror --continue fiscal $data/lftp/dest; quit" -u "remsup,$password" "ftp://127.0.0.1:$proxy_port"
    lftp_s+=("$last_seconds") lftp_twice+=("$last_twice")
    lftp_whole=$((lftp_whole + last_whole))
done

echo
printf 'program: median %.3f s, fetched twice (median) %s B, whole in %s of %s rounds\n' \
    "$(median "${prog_s[@]}")" "$(median "${prog_twice[@]}")" "$prog_whole" "$rounds"
printf 'lftp:    median %.3f s, fetched twice (median) %s B, whole in %s of %s rounds\n' \
    "$(median "${lftp_s[@]}")" "$(median "${lftp_twice[@]}")" "$lftp_whole" "$rounds"
printf 'ratio program/lftp (median wall time): %.2f\n' \
    "$(echo "scale=4; $(median "${prog_s[@]}") / $(median "${lftp_s[@]}")" | bc)"
echo "(both sides wait their own pauses: the run none after a try that brought bytes, lftp its reconnect interval)"
status=0
if [ "$prog_whole" != "$rounds" ]; then
    echo "program: file not whole in $((rounds - prog_whole)) of $rounds rounds" >&2
    status=1
fi
if [ "$lftp_whole" != "$rounds" ]; then
    echo "lftp: file not whole in $((rounds - lftp_whole)) of $rounds rounds" >&2
    status=1
fi
exit "$status"
