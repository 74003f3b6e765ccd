#!/usr/bin/env bash
# Times the update run (update_bench) beside a peer FTP client on the same kind of local server.
# Usage: bench/run.sh [ROUNDS]   (default 3). Data sets go to /tmp/dau-bench.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/bench
data=/tmp/dau-bench
rounds=${1:-3}
python=/usr/bin/python3
password=senhabench # update_bench's own server uses this one as well

for tool in /usr/bin/time lftp curl; do
    if ! command -v "$tool" >/dev/null; then
        apt-get install -y time lftp curl >/dev/null
        break
    fi
done

cmake -G Ninja -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDAU_BENCH=ON >/dev/null
ninja -C "$build" update_bench >/dev/null
bench=$build/bench/update_bench

# Data sets: each FTP root holds fiscal/ with the two subfolders the run always enters.
make_root() {
    mkdir -p "$1/fiscal/Arquivos_dlls" "$1/fiscal/NFe"
}
make_root "$data/big"
if [ ! -f "$data/big/fiscal/big.bin" ]; then
    head -c 536870912 /dev/urandom >"$data/big/fiscal/big.bin"
fi
make_root "$data/many"
if [ ! -f "$data/many/fiscal/f1999.bin" ]; then
    head -c $((2000 * 8192)) /dev/urandom >"$data/blob"
    (cd "$data/many/fiscal" && split -b 8192 -a 4 -d "$data/blob" f &&
        for f in f[0-9][0-9][0-9][0-9]; do mv "$f" "$f.bin"; done)
    rm -f "$data/blob"
fi

# The peer's server: the same test server, started once per case.
server_state=
server_pid=
start_server() {
    server_state=$(mktemp -d /tmp/dau-bench-srv-XXXXXX)
    "$python" "$repo/tests/fixtures/ftp_server.py" "$server_state" "$1" "$password" &
    server_pid=$!
    for _ in $(seq 100); do [ -f "$server_state/port" ] && break; sleep 0.1; done
    port=$(cat "$server_state/port")
}
stop_server() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    rm -rf "$server_state"
}
trap stop_server EXIT

# timed LOG COMMAND...: wall seconds to stdout, peak RSS (kB) into LOG.rss
timed() {
    local log=$1
    shift
    local t0 t1
    # Write-back of the previous round's files would otherwise land on whoever runs next.
    sync
    t0=$(date +%s.%N)
    /usr/bin/time -v -o "$log.time" "$@" >"$log" 2>"$log.err"
    t1=$(date +%s.%N)
    awk '/Maximum resident set size/ {print $6}' "$log.time" >"$log.rss"
    echo "$t1 - $t0" | bc
}
field() { tr " " "\n" <"$2" | sed -n "s/^$1=//p"; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { echo "scale=2; $1 / $2" | bc; }

logs=$data/logs
mkdir -p "$logs"

report() { # name peer-times run-times run-files-times run-rss
    local name=$1 peer run files rss
    peer=$(median $2)
    run=$(median $3)
    files=$(median $4)
    rss=$(median $5)
    printf '%-22s peer %7.3f s   run %7.3f s (files %7.3f s)   ratio %6.2f (files %6.2f)   run peak RSS %s kB\n' \
        "$name" "$peer" "$run" "$files" "$(ratio "$run" "$peer")" "$(ratio "$files" "$peer")" "$rss"
}

# Case 1: one 512 MiB file, fresh installation each round.
start_server "$data/big"
peer=() run=() files=() rss=()
for i in $(seq "$rounds"); do
    rm -f "$data/out.bin"
    peer+=("$(timed "$logs/c1-curl-$i" curl -s -o "$data/out.bin" \
        "ftp://remsup:$password@127.0.0.1:$port/fiscal/big.bin")")
    rm -rf "$data/inst1"
    timed "$logs/c1-run-$i" "$bench" "$data/big" "$data/inst1" >/dev/null
    run+=("$(field seconds "$logs/c1-run-$i")")
    files+=("$(field files_seconds "$logs/c1-run-$i")")
    rss+=("$(cat "$logs/c1-run-$i.rss")/$(field maxrss_kb "$logs/c1-run-$i")")
    cmp -s "$data/inst1/big.bin" "$data/big/fiscal/big.bin" || echo "case 1: wrong content" >&2
done
stop_server
rm -f "$data/out.bin"
rm -rf "$data/inst1"
c1=$(report "1: 512 MiB file" "${peer[*]}" "${run[*]}" "${files[*]}" "${rss[*]%%/*}")
echo "case 1 run RSS (time -v / self kB): ${rss[*]}"

# Case 2: 2,000 files of 8 KiB, all out of date (fresh empty folders each round).
start_server "$data/many"
peer=() run=() files=() rss=()
for i in $(seq "$rounds"); do
    rm -rf "$data/lftp2" && mkdir -p "$data/lftp2"
    peer+=("$(cd "$data/lftp2" && timed "$logs/c2-lftp-$i" lftp -e "mirror fiscal dest; quit" \
        -u "remsup,$password" "ftp://127.0.0.1:$port")")
    rm -rf "$data/inst2"
    timed "$logs/c2-run-$i" "$bench" "$data/many" "$data/inst2" >/dev/null
    run+=("$(field seconds "$logs/c2-run-$i")")
    files+=("$(field files_seconds "$logs/c2-run-$i")")
    rss+=("$(cat "$logs/c2-run-$i.rss")")
    [ "$(field fetched "$logs/c2-run-$i")" = 2000 ] || echo "case 2: not 2000 fetched" >&2
done
c2=$(report "2: 2000 x 8 KiB, new" "${peer[*]}" "${run[*]}" "${files[*]}" "${rss[*]}")

# Case 3: the same files, all up to date (the folders of the last round of case 2 kept).
peer=() run=() files=() rss=()
for i in $(seq "$rounds"); do
    peer+=("$(cd "$data/lftp2" && timed "$logs/c3-lftp-$i" lftp -e "mirror fiscal dest; quit" \
        -u "remsup,$password" "ftp://127.0.0.1:$port")")
    timed "$logs/c3-run-$i" "$bench" "$data/many" "$data/inst2" >/dev/null
    run+=("$(field seconds "$logs/c3-run-$i")")
    files+=("$(field files_seconds "$logs/c3-run-$i")")
    rss+=("$(cat "$logs/c3-run-$i.rss")")
    [ "$(field fetched "$logs/c3-run-$i")" = 0 ] || echo "case 3: files were fetched" >&2
done
stop_server
c3=$(report "3: 2000 x 8 KiB, same" "${peer[*]}" "${run[*]}" "${files[*]}" "${rss[*]}")

echo "$c1"
echo "$c2"
echo "$c3"

# Commands per entry of the run in cases 2 and 3 (last round), from the server's log.
for c in 2 3; do
    echo "case $c run commands/entry: $(echo "scale=2; $(field commands "$logs/c$c-run-$rounds") / $(field entries "$logs/c$c-run-$rounds")" | bc)"
done

# Cases 4 and 5: the 2,000-file cases over a long way to the server: every command answered
# 20 ms late (scripted_ftp_server.py --delay-ms 20), for the run and for lftp alike. Commands per
# entry come from the server's own log. DAU_BENCH_WAN_FILES picks fewer files (default 2000).
wan_files=${DAU_BENCH_WAN_FILES:-2000}
make_root "$data/wan$wan_files"
if [ ! -f "$data/wan$wan_files/fiscal/f$(printf %04d $((wan_files - 1))).bin" ]; then
    for i in $(seq 0 $((wan_files - 1))); do
        cp "$data/many/fiscal/f$(printf %04d "$i").bin" "$data/wan$wan_files/fiscal/"
    done
fi
start_wan_server() {
    server_state=$(mktemp -d /tmp/dau-bench-srv-XXXXXX)
    "$python" "$repo/tests/fixtures/scripted_ftp_server.py" "$server_state" "$1" "$password" \
        --delay-ms 20 &
    server_pid=$!
    for _ in $(seq 100); do [ -f "$server_state/port" ] && break; sleep 0.1; done
    port=$(cat "$server_state/port")
}
per_entry() { # commands-log entries
    grep -cv '^CONNECT$\|^DISCONNECT$' "$1" | awk -v n="$2" '{printf "%.2f", $1 / n}'
}
# wan_rounds CASE INSTALL: ROUNDS of lftp, then the run, over the WAN server; the figures go to
# peer, run, files, rss, peer_cmds and run_cmds.
wan_rounds() {
    local c=$1 inst=$2 i
    peer=() run=() files=() rss=() peer_cmds=() run_cmds=()
    for i in $(seq "$rounds"); do
        : >"$server_state/commands"
        peer+=("$(cd "$data/lftp4" && timed "$logs/c$c-lftp-$i" lftp -e "mirror fiscal dest; quit" \
            -u "remsup,$password" "ftp://127.0.0.1:$port")")
        peer_cmds+=("$(per_entry "$server_state/commands" "$((wan_files + 2))")")
        timed "$logs/c$c-run-$i" "$bench" "$data/wan$wan_files" "$inst" 20 >/dev/null
        run+=("$(field seconds "$logs/c$c-run-$i")")
        files+=("$(field files_seconds "$logs/c$c-run-$i")")
        rss+=("$(cat "$logs/c$c-run-$i.rss")")
        run_cmds+=("$(echo "scale=2; $(field commands "$logs/c$c-run-$i") / $(field entries "$logs/c$c-run-$i")" | bc)")
        # Case 4 starts every round from empty folders; case 5 keeps case 4's last ones.
        if [ "$c" = 4 ] && [ "$i" -lt "$rounds" ]; then
            rm -rf "$data/lftp4" "$inst" && mkdir -p "$data/lftp4"
        fi
    done
}
start_wan_server "$data/wan$wan_files"
rm -rf "$data/lftp4" "$data/inst4" && mkdir -p "$data/lftp4"
wan_rounds 4 "$data/inst4"
c4=$(report "4: $wan_files new, 20 ms" "${peer[*]}" "${run[*]}" "${files[*]}" "${rss[*]}")
c4=$(printf '%s   commands/entry: lftp %s, run %s' "$c4" "${peer_cmds[0]}" "${run_cmds[0]}")
wan_rounds 5 "$data/inst4"
stop_server
c5=$(report "5: $wan_files same, 20 ms" "${peer[*]}" "${run[*]}" "${files[*]}" "${rss[*]}")
c5=$(printf '%s   commands/entry: lftp %s, run %s' "$c5" "${peer_cmds[0]}" "${run_cmds[0]}")
echo "$c4"
echo "$c5"
