#!/usr/bin/env bash
# `scripts/quendal server` where something else already holds the port: another cluster of
# this machine, a program (also on the workstations' address alone), or another user's
# PostgreSQL server that this machine's clusters do not list (over TCP, or on the cluster's
# socket alone). A new cluster on that port is refused before it is made, an existing one
# before it is started; each time the script names the port, what holds it (program,
# process id and user) or that this cannot be told, and that QUENDAL_PG_PORT chooses
# another, and leaves the clusters as they were. Where the workstations' address is held
# when a running cluster restarts to listen there, the script prints no settings but the
# server log's reason, also when run again; where another user's PostgreSQL server holds it
# and answers there in the cluster's place, the script names that server as well.
# usage: tst_serverport.sh SCRIPT SERVER_BIN
set -euo pipefail
script=$1 server_bin=$2
[ "$(id -u)" = 0 ] || { echo "SKIP: making a PostgreSQL cluster needs root"; exit 77; }
command -v pg_createcluster >/dev/null || { echo "SKIP: no postgresql-common"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# An address of this machine besides loopback, as the workstations reach it; where there is
# none, the test runs in a network namespace of its own that has one.
own=$(ip -o -4 addr show scope global | awk '{sub(/\/.*/, "", $4); print $4; exit}')
if [ -z "$own" ] && unshare -n sh -c 'ip link set lo up && ip addr add 198.51.100.7/32 dev lo' 2>/dev/null; then
    exec unshare -n sh -c 'ip link set lo up && ip addr add 198.51.100.7/32 dev lo && exec bash "$0" "$@"' "$0" "$@"
fi

version=$(ls /usr/lib/postgresql | sort -V | tail -n 1)
bin=/usr/lib/postgresql/$version/bin
holder=qholder$$ cluster=qport$$ fresh=qfresh$$ listening=qlisten$$
port=$((20000 + $$ % 20000))
while (: </dev/tcp/127.0.0.1/$port) 2>/dev/null; do port=$((port + 1)); done
work=$(mktemp -d)
chmod 755 "$work"
listener=
# Another user's server, in a folder of its own, run as user nobody.
other=$work/other
as_nobody() { (cd "$other" && setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"); }
cleanup() {
    [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
    [ ! -s "$other/data/postmaster.pid" ] || as_nobody "$bin/pg_ctl" -D "$other/data" stop -m immediate >/dev/null 2>&1 || true
    for c in "$cluster" "$holder" "$fresh" "$listening"; do
        pg_dropcluster --stop "$version" "$c" 2>/dev/null || true
        rm -f "/var/log/postgresql/postgresql-$version-$c.log"
    done
    rm -rf "$work"
}
trap cleanup EXIT
unset PGHOST PGPORT PGUSER PGPASSWORD PGDATABASE PGSERVICE PGDATA
export PG_CLUSTER_CONF_ROOT=$work/etc QUENDAL_PG_VERSION=$version QUENDAL_PG_PORT=$port \
       QUENDAL_SECRET_DIR=$work/secret QUENDAL_SERVER_BIN=$server_bin
mkdir -p "$PG_CLUSTER_CONF_ROOT" "$work/nobin"
# An ss that cannot list sockets, as where the kernel does not let it.
printf '#!/bin/sh\necho "Cannot open netlink socket" >&2\nexit 1\n' >"$work/nobin/ss"
chmod 755 "$work/nobin/ss"
listed() { pg_lsclusters -h | awk -v c="$1" '$2 == c {print $4}'; }

# refused WHAT CLUSTER TEXT...: the script refuses to set up CLUSTER (made when missing)
# for $address (127.0.0.1 unless set) in a sentence naming the port, the way out and each TEXT.
refused() {
    local what=$1 name=$2 out t
    shift 2
    out=$(QUENDAL_PG_CLUSTER=$name QUENDAL_PG_DATADIR=$work/$name bash "$script" server "${address:-127.0.0.1}" 2>&1) \
        && fail "$what: the script went on: $out"
    grep -q "端口 $port 已被占用（" <<<"$out" || fail "$what: the taken port is not named: $out"
    grep -q "QUENDAL_PG_PORT" <<<"$out" || fail "$what: QUENDAL_PG_PORT is not named: $out"
    for t in "$@"; do grep -qF -- "$t" <<<"$out" || fail "$what: \"$t\" is not named: $out"; done
    grep -qi "error" <<<"$out" && fail "$what: $out"
    [ -z "$(listed "$fresh")" ] || fail "$what: a cluster was made on the taken port"
    [ ! -e "$work/$fresh" ] || fail "$what: a data folder was made for the refused cluster"
    [ -z "$(listed "$cluster")" ] || [ "$(listed "$cluster")" = down ] \
        || fail "$what: the cluster on the taken port changed: $(listed "$cluster")"
    echo "$what: $out"
}
# Both refusals: of a new cluster, and of the existing one, which is down.
both_refused() {
    refused "$1, a new cluster" "$fresh" "${@:2}"
    refused "$1, an existing cluster" "$cluster" "${@:2}"
}
first_line() { head -n 1 "$1"; }
# A program of another user listening on address $1 alone, at the port.
listen_on() {
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups perl -MIO::Socket::INET -e '
        my $s = IO::Socket::INET->new(LocalAddr => $ARGV[0], LocalPort => $ARGV[1], Listen => 16,
                                      ReuseAddr => 1) or die "listen: $!";
        while (my $c = $s->accept) { close $c }' "$1" "$port" &
    listener=$!
    for _ in $(seq 100); do (: </dev/tcp/"$1"/$port) 2>/dev/null && break; sleep 0.1; done
    kill -0 "$listener" || fail "the listening program did not start"
}
unlisten() {
    kill "$listener"
    wait "$listener" 2>/dev/null || true
    listener=
}

# Another cluster of this machine.
pg_createcluster -p "$port" -d "$work/holder" --start "$version" "$holder" >/dev/null
[ "$(listed "$holder")" = online ] || fail "the cluster holding the port did not start"
refused "another cluster, a new cluster" "$fresh" "集群 $version/$holder" "进程 $(first_line "$work/holder/postmaster.pid")"
pg_createcluster -p "$port" -d "$work/$cluster" "$version" "$cluster" >/dev/null
refused "another cluster, an existing cluster" "$cluster" "集群 $version/$holder" "进程 $(first_line "$work/holder/postmaster.pid")"
PATH=$work/nobin:$PATH refused "another cluster, by its own files" "$cluster" "集群 $version/$holder" \
    "进程 $(first_line "$work/holder/postmaster.pid")"
[ "$(listed "$holder")" = online ] || fail "the holding cluster was stopped"
pg_ctlcluster "$version" "$holder" stop

# A program of another user listening on the port.
mkdir -m 755 "$other"
listen_on 127.0.0.1
both_refused "a program" "程序 perl" "进程 $listener" "用户 nobody"
# Where the sockets cannot be listed, the script says so.
PATH=$work/nobin:$PATH both_refused "a program ss cannot see" "无法查明是哪个程序在使用"
unlisten

# The same on the workstations' address alone, which loopback does not answer on: for that
# address, and for all (*).
if [ -n "$own" ]; then
    listen_on "$own"
    address=$own both_refused "a program on the workstations' address" "程序 perl" "进程 $listener" "用户 nobody"
    address='*' both_refused "a program on one of all addresses" "程序 perl" "进程 $listener" "用户 nobody"
    unlisten
else
    echo "SKIP: a program on the workstations' address: this machine has no address but loopback"
fi

# Another user's throw-away PostgreSQL server, which no cluster of this machine lists.
chown nobody "$other"
as_nobody "$bin/initdb" -N -A trust -D "$other/data" >/dev/null
as_nobody "$bin/pg_ctl" -D "$other/data" -l "$other/log" -w \
    -o "-p $port -k $other -c listen_addresses=127.0.0.1" start >/dev/null
both_refused "another user's server" "PostgreSQL" "进程 $(first_line "$other/data/postmaster.pid")" \
    "用户 nobody" "$other/data"
as_nobody "$bin/pg_ctl" -D "$other/data" -w stop >/dev/null

# The same server on the cluster's socket folder alone, without TCP: told by the socket,
# and by its lock file where the sockets cannot be listed.
pg_conftool -s "$version" "$cluster" set unix_socket_directories "$other"
as_nobody "$bin/pg_ctl" -D "$other/data" -l "$other/log" -w \
    -o "-p $port -k $other -c listen_addresses=''" start >/dev/null
pid=$(first_line "$other/data/postmaster.pid")
refused "another user's server on the socket" "$cluster" "PostgreSQL" "进程 $pid" "用户 nobody" "$other/data"
PATH=$work/nobin:$PATH refused "another user's server on the socket, by its lock file" "$cluster" \
    "PostgreSQL" "进程 $pid" "用户 nobody" "$other/data"
echo "a port held by anything is refused in a sentence that names what holds it"

# A running cluster set up for loopback, restarted to listen on the workstations' address
# while a program holds the port there: it keeps to loopback. The script then prints no
# settings but the address, the port and the server log's line about it; again when run
# with nothing to change. Freed, and the cluster restarted, the address gets its settings.
if [ -z "$own" ]; then
    echo "SKIP: a cluster that cannot listen on the workstations' address: this machine has no address but loopback"
    exit 0
fi
# A port of its own: the one above, which the other clusters name, is taken.
port=$((port + 1))
while (: </dev/tcp/127.0.0.1/$port) 2>/dev/null || (: </dev/tcp/"$own"/$port) 2>/dev/null; do port=$((port + 1)); done
set_up() { QUENDAL_PG_PORT=$port QUENDAL_PG_CLUSTER=$listening QUENDAL_PG_DATADIR=$work/$listening \
    bash "$script" server "$1" 2>&1; }
out=$(set_up localhost) || fail "the set-up for loopback: $out"
listen_on "$own"
for run in "the restart for the workstations' address" "a run with nothing to change"; do
    out=$(set_up "$own") && fail "$run: settings for an address the cluster does not listen on: $out"
    grep -qF "没有在地址 $own 的端口 $port 上接受连接" <<<"$out" || fail "$run: the address is not named: $out"
    grep -qF "\"$own\"" <<<"$out" || fail "$run: the server log's reason is not given: $out"
    grep -q "服务器名称" <<<"$out" && fail "$run: settings printed: $out"
    echo "$run: $out"
done
unlisten
pg_ctlcluster "$version" "$listening" restart
out=$(set_up "$own") || fail "the set-up for the freed address: $out"
grep -qF "服务器名称：$own:$port" <<<"$out" || fail "the freed address's settings: $out"
echo "the settings name an address only where the cluster accepts connections"

# The same where another user's PostgreSQL server holds the workstations' address alone: it
# answers there in place of the cluster, which keeps to loopback. The script names it beside
# the server log's reason and prints no settings.
out=$(set_up localhost) || fail "the set-up for loopback again: $out"
as_nobody "$bin/pg_ctl" -D "$other/data" -w stop >/dev/null
as_nobody "$bin/pg_ctl" -D "$other/data" -l "$other/log" -w \
    -o "-p $port -k $other -c listen_addresses=$own" start >/dev/null
pid=$(first_line "$other/data/postmaster.pid")
what="another user's server on the workstations' address"
out=$(set_up "$own") && fail "$what: settings for an address where another server answers: $out"
for t in "没有在地址 $own 的端口 $port 上接受连接" "\"$own\"" "PostgreSQL" "进程 $pid" "用户 nobody" "$other/data"; do
    grep -qF -- "$t" <<<"$out" || fail "$what: \"$t\" is not named: $out"
done
grep -q "服务器名称：" <<<"$out" && fail "$what: settings printed: $out"
echo "$what: $out"
