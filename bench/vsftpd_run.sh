#!/usr/bin/env bash
# The 2,000-file cases of run.sh against vsftpd instead of the python test server: the update run
# (update_bench) and lftp mirror, alternately, on the same daemon.
# Usage: bench/vsftpd_run.sh [ROUNDS]   (default 3). Needs root: it adds a system user "remsup"
# (password "senhabench", shell /bin/sh) for vsftpd's login, and leaves it for the next time.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build/bench
data=/tmp/dau-bench
rounds=${1:-3}
password=senhabench
port=2121

if ! command -v vsftpd >/dev/null || ! command -v lftp >/dev/null; then
    # vsftpd's package would start the system's own daemon on port 21.
    printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
    chmod +x /usr/sbin/policy-rc.d
    DEBIAN_FRONTEND=noninteractive apt-get install -y vsftpd lftp time bc >/dev/null
    rm -f /usr/sbin/policy-rc.d
fi
if ! id remsup >/dev/null 2>&1; then
    useradd --no-create-home --home-dir "$data/many" --shell /bin/sh remsup
fi
echo "remsup:$password" | chpasswd

cmake -G Ninja -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDAU_BENCH=ON >/dev/null
ninja -C "$build" update_bench >/dev/null
bench=$build/bench/update_bench

mkdir -p "$data/many/fiscal/Arquivos_dlls" "$data/many/fiscal/NFe"
if [ ! -f "$data/many/fiscal/f1999.bin" ]; then
    head -c $((2000 * 8192)) /dev/urandom >"$data/blob"
    (cd "$data/many/fiscal" && split -b 8192 -a 4 -d "$data/blob" f &&
        for f in f[0-9][0-9][0-9][0-9]; do mv "$f" "$f.bin"; done)
    rm -f "$data/blob"
fi
chmod -R a+rX "$data/many"

state=$(mktemp -d /tmp/dau-vsftpd-XXXXXX)
mkdir -p "$state/empty"
cat >"$state/vsftpd.conf" <<EOF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=NO
local_root=$data/many
chroot_local_user=YES
allow_writeable_chroot=YES
secure_chroot_dir=$state/empty
pam_service_name=vsftpd
seccomp_sandbox=NO
pasv_enable=YES
pasv_address=127.0.0.1
max_per_ip=0
max_clients=0
use_localtime=YES
xferlog_enable=YES
xferlog_std_format=NO
log_ftp_protocol=YES
vsftpd_log_file=$state/log
EOF
vsftpd "$state/vsftpd.conf" &
server=$!
stop() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$state"
}
trap stop EXIT
for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break
    sleep 0.1
done

seconds() { # COMMAND...: wall seconds
    local t0 t1
    sync
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc
}
# Commands the daemon logged since the log was emptied, over the entries (2,000 files + 2 folders).
per_entry() {
    grep -c 'FTP command:' "$state/log" | awk '{printf "%.2f", $1 / 2002}'
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Each prints its wall or files time; the commands it cost per entry go to $state/per-entry.
lftp_mirror() {
    : >"$state/log"
    (cd "$data/vs-lftp" && seconds lftp -e "mirror fiscal dest; quit" \
        -u "remsup,$password" "ftp://127.0.0.1:$port")
    per_entry >"$state/per-entry"
}
update_run() {
    : >"$state/log"
    DAU_BENCH_FTP_PORT=$port "$bench" "$data/many" "$data/vs-inst" 2>/dev/null |
        sed -n 's/.*files_seconds=\([0-9.]*\).*/\1/p'
    per_entry >"$state/per-entry"
}

new_peer=() new_run=() same_peer=() same_run=()
for i in $(seq "$rounds"); do
    rm -rf "$data/vs-lftp" "$data/vs-inst" && mkdir -p "$data/vs-lftp"
    new_peer+=("$(lftp_mirror)")
    peer_new_cmds=$(cat "$state/per-entry")
    new_run+=("$(update_run)")
    run_new_cmds=$(cat "$state/per-entry")
    (cd "$data/many/fiscal" && sha1sum ./*.bin) | (cd "$data/vs-inst" && sha1sum -c --quiet) ||
        echo "round $i: the installation differs from the server's files" >&2

    same_peer+=("$(lftp_mirror)")
    peer_same_cmds=$(cat "$state/per-entry")
    same_run+=("$(update_run)")
    run_same_cmds=$(cat "$state/per-entry")
done

report() { # name peer-times run-times peer-cmds run-cmds
    local peer run
    # shellcheck disable=SC2086 # the times are words
    peer=$(median $2)
    # shellcheck disable=SC2086
    run=$(median $3)
    printf '%-26s lftp %7.3f s   run (files) %7.3f s   ratio %5.2f   commands/entry lftp %s, run %s\n' \
        "$1" "$peer" "$run" "$(echo "scale=2; $run / $peer" | bc)" "$4" "$5"
}
report "vsftpd: 2000 x 8 KiB, new" "${new_peer[*]}" "${new_run[*]}" "$peer_new_cmds" "$run_new_cmds"
report "vsftpd: 2000 x 8 KiB, same" "${same_peer[*]}" "${same_run[*]}" "$peer_same_cmds" \
    "$run_same_cmds"
