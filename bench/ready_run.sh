#!/usr/bin/env bash
# Times the updater's start: from starting the process to the main window's ready prompt, with
# the confirmation clicked as soon as it shows (ready_bench, offscreen), on an installation laid
# out as scripts/demo does: a private MariaDB as script server, a Firebird database under a BDE
# alias, the client libraries in place.
# Usage: bench/ready_run.sh [ROUNDS]   (default 5). Prints each round and the medians.
# DAU_READY_STRACE=1 also runs one round under strace -f -tt -T (log: /tmp/dau-ready-strace.log);
# DAU_READY_PERF=1 one under perf record, and prints where the time went by library.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/bench
rounds=${1:-5}

cmake -G Ninja -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDAU_BENCH=ON >/dev/null
ninja -C "$build" ready_bench >/dev/null
bench=$build/bench/ready_bench

state=$(mktemp -d /tmp/dau-ready-XXXXXX)
inst=$state/SIS
mkdir -p "$inst/Arquivos_Dlls" "$inst/NFe" "$inst/Dados"

# The script server with the login built into the updater.
login=$(/usr/bin/python3 - "$build/src/generated/util/DeploymentConstants.h" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="latin-1").read()
def constant(name):
    raw = re.search(name + r'\[\] = "((?:[^"\\]|\\.)*)"', text).group(1)
    raw = re.sub(r'\\(.)', r'\1', raw)
    k = int(raw[0]) if raw[:1].isdigit() else 0
    return "".join(chr((ord(c) - 3 * k) % 256) for c in raw[1:])
print(constant("ScriptServerUser"), constant("ScriptServerPassword"))
PY
)
read -r server_user server_password <<<"$login"
while :; do
    address=127.0.$((RANDOM % 200 + 20)).$((RANDOM % 200 + 20))
    ss -Hltn "src $address:5000" 2>/dev/null | grep -q . || break
done
MARIADB_ADDRESS=$address MARIADB_PORT=5000 \
    "$repo/tests/fixtures/mariadb_server.sh" start "$state/script-server" "$server_user" \
    "$server_password" >/dev/null
cleanup() {
    "$repo/tests/fixtures/mariadb_server.sh" stop "$state/script-server" >/dev/null || true
    rm -rf "$state"
}
trap cleanup EXIT
mariadb --no-defaults --protocol=socket --socket="$state/script-server/s.sock" -uroot mssistema \
    <"$repo/scripts/demo-data/mssistema.sql"

{
    echo "SET SQL DIALECT 1;"
    echo "CREATE DATABASE '$inst/Dados/DALTRA.FDB' USER 'root' PASSWORD '847305' PAGE_SIZE 4096;"
    cat "$repo/scripts/demo-data/fiscal.sql"
} >"$state/fiscal.sql"
isql-fb -q -i "$state/fiscal.sql"
printf '%s\n' "[DALTRA_DEMO]" "SERVER NAME=$inst/Dados/DALTRA.FDB" "USER NAME=ROOT" \
    >"$state/aliases.ini"
export DALTRA_ALIAS_FILE=$state/aliases.ini

# FTP port 21 of 127.0.0.1: the start does not use it.
printf '%s\r\n' "127.0.0.1" "21" "TRUE" "" "$address" >"$inst/atualiza.cfg"
printf '%s\r\n' "ALIAS_BANCO = DALTRA_DEMO" "VERSAO=2026.12" "" "$inst/Arquivos_Dlls/" \
    "$inst/DaltraUpdate" >"$inst/Sys_info.INI"
cp /usr/lib/x86_64-linux-gnu/libmariadb.so.3 "$inst/Arquivos_Dlls/libmysql.so"
ln -s "$(readlink -f /usr/lib/x86_64-linux-gnu/libfbclient.so.2)" "$inst/libfbclient.so"
cp "$bench" "$inst/ready_bench"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$state/runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

ms() { echo "scale=1; ($1 - $2) / 1000000" | bc; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
field() { tr " " "\n" <<<"$2" | sed -n "s/^$1=//p"; }

total=() to_main=() to_confirmation=() to_ready=()
cd "$inst"
for i in $(seq "$rounds"); do
    start=$(date +%s%N)
    line=$(./ready_bench 2> >(grep -v propagateSizeHints >&2))
    total+=("$(ms "$(field ready_ns "$line")" "$start")")
    to_main+=("$(ms "$(field main_ns "$line")" "$start")")
    to_confirmation+=("$(ms "$(field confirmation_ns "$line")" "$start")")
    to_ready+=("$(ms "$(field ready_ns "$line")" "$(field click_ns "$line")")")
    printf 'round %d: start to prompt %s ms (to main %s ms, to confirmation %s ms, confirmed to prompt %s ms)\n' \
        "$i" "${total[-1]}" "${to_main[-1]}" "${to_confirmation[-1]}" "${to_ready[-1]}"
done
printf 'medians of %d: start to prompt %s ms; start to main %s ms; start to confirmation %s ms; confirmed to prompt %s ms\n' \
    "$rounds" "$(median "${total[@]}")" "$(median "${to_main[@]}")" \
    "$(median "${to_confirmation[@]}")" "$(median "${to_ready[@]}")"

if [ "${DAU_READY_STRACE:-0}" = 1 ]; then
    strace -f -tt -T -o "$state/strace.log" ./ready_bench >/dev/null 2>&1 || true
    cp "$state/strace.log" /tmp/dau-ready-strace.log
    echo "strace log: /tmp/dau-ready-strace.log"
fi

if [ "${DAU_READY_PERF:-0}" = 1 ]; then
    perf record -q -F 20000 -g -o /tmp/dau-ready-perf.data ./ready_bench >/dev/null 2>&1
    perf report -i /tmp/dau-ready-perf.data --no-children --sort dso --stdio 2>/dev/null |
        grep -v '^#' | grep -v '^$' | grep '%' | head -15
fi
