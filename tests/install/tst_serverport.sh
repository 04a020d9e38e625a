#!/usr/bin/env bash
# `scripts/quendal server` where another PostgreSQL cluster already runs on the port: a
# new cluster on that port is refused before it is made, an existing one on that port
# before it is started; each time the script says which port is taken and that
# QUENDAL_PG_PORT chooses another, and leaves the clusters as they were.
# usage: tst_serverport.sh SCRIPT SERVER_BIN
set -euo pipefail
script=$1 server_bin=$2
[ "$(id -u)" = 0 ] || { echo "SKIP: making a PostgreSQL cluster needs root"; exit 77; }
command -v pg_createcluster >/dev/null || { echo "SKIP: no postgresql-common"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(ls /usr/lib/postgresql | sort -V | tail -n 1)
holder=qholder$$ cluster=qport$$
port=$((20000 + $$ % 20000))
while (: </dev/tcp/127.0.0.1/$port) 2>/dev/null; do port=$((port + 1)); done
work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
    for c in "$cluster" "$holder"; do
        pg_dropcluster --stop "$version" "$c" 2>/dev/null || true
        rm -f "/var/log/postgresql/postgresql-$version-$c.log"
    done
    rm -rf "$work"
}
trap cleanup EXIT
unset PGHOST PGPORT PGUSER PGPASSWORD PGDATABASE PGSERVICE
export PG_CLUSTER_CONF_ROOT=$work/etc QUENDAL_PG_VERSION=$version QUENDAL_PG_CLUSTER=$cluster \
       QUENDAL_PG_PORT=$port QUENDAL_PG_DATADIR=$work/data QUENDAL_SECRET_DIR=$work/secret \
       QUENDAL_SERVER_BIN=$server_bin
mkdir -p "$PG_CLUSTER_CONF_ROOT"
pg_createcluster -p "$port" -d "$work/holder" --start "$version" "$holder" >/dev/null
listed() { pg_lsclusters -h | awk -v c="$1" '$2 == c {print $4}'; }
[ "$(listed "$holder")" = online ] || fail "the cluster holding the port did not start"

# The refusal names the port, the way out and the cluster that holds it, in a sentence.
refused() {
    local out
    out=$(bash "$script" server 127.0.0.1 2>&1) && fail "$1: the script went on: $out"
    grep -q "端口 $port 已被占用" <<<"$out" || fail "$1: the taken port is not named: $out"
    grep -q "QUENDAL_PG_PORT" <<<"$out" || fail "$1: QUENDAL_PG_PORT is not named: $out"
    grep -qF "$version/$holder" <<<"$out" || fail "$1: the holding cluster is not named: $out"
    grep -qi "error" <<<"$out" && fail "$1: $out"
    [ "$(listed "$holder")" = online ] || fail "$1: the holding cluster was stopped"
    echo "$out"
}

refused "a new cluster"
[ -z "$(listed "$cluster")" ] || fail "a cluster was made on the taken port"
[ ! -e "$work/data" ] || fail "a data folder was made for the refused cluster"

pg_createcluster -p "$port" -d "$work/data" "$version" "$cluster" >/dev/null
refused "an existing cluster"
[ "$(listed "$cluster")" = down ] || fail "the cluster on the taken port changed: $(listed "$cluster")"
echo "a port held by another cluster is refused in a sentence"
