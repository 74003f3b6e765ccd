#!/usr/bin/env bash
# Times the script runner (script_bench) beside the engine's isql -i applying the same script to
# fresh copies of the same Firebird database. Usage: bench/script_run.sh [ROUNDS]   (default 3).
# Data sets and databases go to $DAU_BENCH_DATA (default /tmp/dau-bench-scripts; a folder on
# /dev/shm leaves out the disk waits that both share).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/bench
data=${DAU_BENCH_DATA:-/tmp/dau-bench-scripts}
rounds=${1:-3}
isql=/usr/bin/isql-fb
# DAU_BENCH_ENGINE=<a folder of scripts/build-firebird-engine>: both run on that Firebird engine
# (its embedded engine and its own isql) instead of the system's.
if [ -n "${DAU_BENCH_ENGINE:-}" ]; then
    isql=$DAU_BENCH_ENGINE/firebird/bin/isql
    mkdir -p "$data/lock"
    export FIREBIRD=$DAU_BENCH_ENGINE/firebird FIREBIRD_LOCK=$data/lock
    export LD_LIBRARY_PATH=$DAU_BENCH_ENGINE/client:$DAU_BENCH_ENGINE/firebird/lib
fi

if ! command -v /usr/bin/time >/dev/null || ! command -v bc >/dev/null; then
    apt-get install -y time bc >/dev/null
fi

cmake -G Ninja -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDAU_BENCH=ON >/dev/null
ninja -C "$build" script_bench >/dev/null
bench=$build/bench/script_bench

mkdir -p "$data/logs"
logs=$data/logs

# The database both start from: empty, dialect 1, page size 4096.
rm -f "$data/template.fdb"
printf "SET SQL DIALECT 1;\nCREATE DATABASE '%s' USER 'root' PASSWORD '847305' PAGE_SIZE 4096;\n" \
    "$data/template.fdb" | "$isql" -q >/dev/null

# Case 1: 20,000 single-row inserts.
{
    echo "SET SQL DIALECT 1;"
    echo "CREATE TABLE ITEM (ID INTEGER NOT NULL, DESCRICAO VARCHAR(60), VALOR NUMERIC(15,2));"
    for i in $(seq 20000); do
        echo "INSERT INTO ITEM (ID, DESCRICAO, VALOR) VALUES ($i, 'Produto $i; D''Avila', $i.25);"
    done
    echo "COMMIT;"
} >"$data/inserts.sql"

# Case 2: 2,000 statements to the engine in 200 groups: tables, indices, procedures under SET TERM,
# inserts, procedure calls, added columns, updates, queries, deletes.
{
    echo "SET SQL DIALECT 1;"
    for i in $(seq 200); do
        cat <<SQL
CREATE TABLE T_$i (ID INTEGER NOT NULL, NOME VARCHAR(40), QTD INTEGER);
CREATE INDEX IX_T_$i ON T_$i (ID);
SET TERM ^ ;
CREATE PROCEDURE P_$i (N INTEGER) AS
BEGIN
  /* grava; e corrige */
  INSERT INTO T_$i (ID, NOME, QTD) VALUES (:N, 'proc', :N * 2);
  UPDATE T_$i SET QTD = QTD + 1 WHERE ID < :N;
END^
SET TERM ; ^
INSERT INTO T_$i VALUES (1, 'um', 1);
INSERT INTO T_$i VALUES (2, 'dois; ''2''', 2);
EXECUTE PROCEDURE P_$i 3;
ALTER TABLE T_$i ADD OBS VARCHAR(20);
UPDATE T_$i SET OBS = 'ok' WHERE QTD > 1;
SELECT COUNT(*) FROM T_$i;
DELETE FROM T_$i WHERE ID = 1;
SQL
    done
    echo "COMMIT;"
} >"$data/mixed.sql"

# timed LOG COMMAND...: wall seconds to stdout, peak RSS (kB) into LOG.rss, CPU seconds into LOG.cpu
timed() {
    local log=$1
    shift
    local t0 t1
    sync
    t0=$(date +%s.%N)
    /usr/bin/time -v -o "$log.time" "$@" >"$log" 2>"$log.err" || true
    t1=$(date +%s.%N)
    awk '/Maximum resident set size/ {print $6}' "$log.time" >"$log.rss"
    awk '/User time|System time/ {s += $NF} END {print s}' "$log.time" >"$log.cpu"
    echo "$t1 - $t0" | bc
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { echo "scale=2; $1 / $2" | bc; }
# value DATABASE SQL: the one value a query gives, read with the engine's isql
value() {
    printf 'SET HEADING OFF;\n%s;\n' "$2" | "$isql" -q -user root -password 847305 "$1" | tr -d ' \n'
}

for case in inserts mixed; do
    peer=() run=() rss=() peer_rss=() cpu=() peer_cpu=()
    for i in $(seq "$rounds"); do
        cp "$data/template.fdb" "$data/isql.fdb"
        cp "$data/template.fdb" "$data/runner.fdb"
        peer+=("$(timed "$logs/$case-isql-$i" "$isql" -q -user root -password 847305 \
            -i "$data/$case.sql" "$data/isql.fdb")")
        peer_rss+=("$(cat "$logs/$case-isql-$i.rss")")
        peer_cpu+=("$(cat "$logs/$case-isql-$i.cpu")")
        run+=("$(timed "$logs/$case-runner-$i" "$bench" "$data/runner.fdb" "$data/$case.sql")")
        rss+=("$(cat "$logs/$case-runner-$i.rss")")
        cpu+=("$(cat "$logs/$case-runner-$i.cpu")")
        grep -q "ok=1" "$logs/$case-runner-$i" || echo "$case: the runner failed" >&2
        if grep -q "Statement failed" "$logs/$case-isql-$i" "$logs/$case-isql-$i.err"; then
            echo "$case: isql failed a statement" >&2
        fi
    done
    # Both databases hold the same rows.
    if [ "$case" = inserts ]; then
        q="SELECT COUNT(*) || '/' || SUM(VALOR) FROM ITEM"
    else
        q="SELECT COUNT(*) FROM RDB\$PROCEDURES WHERE RDB\$SYSTEM_FLAG = 0"
        q="$q UNION ALL SELECT SUM(QTD) FROM T_200"
    fi
    a=$(value "$data/isql.fdb" "$q")
    b=$(value "$data/runner.fdb" "$q")
    [ "$a" = "$b" ] || echo "$case: databases differ: isql $a, runner $b" >&2
    printf '%-8s isql %7.3f s, CPU %6.2f s, peak RSS %6s kB | runner %7.3f s, CPU %6.2f s, peak RSS %6s kB | ratio runner/isql %5.2f [check: %s]\n' \
        "$case" "$(median "${peer[@]}")" "$(median "${peer_cpu[@]}")" "$(median "${peer_rss[@]}")" \
        "$(median "${run[@]}")" "$(median "${cpu[@]}")" "$(median "${rss[@]}")" \
        "$(ratio "$(median "${run[@]}")" "$(median "${peer[@]}")")" "$b"
done
