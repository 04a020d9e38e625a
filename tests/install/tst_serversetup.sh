#!/usr/bin/env bash
# Sets up a scratch PostgreSQL cluster as the workshop's shared server with
# `scripts/quendal server`, twice, and checks that the second run changes nothing (files,
# the role's password, no restart); that the password file is the administrator's only
# and the password was in no process's command line while the script ran; that another
# system user logs in from 127.0.0.1 with the printed role and password, over TLS, and a
# wrong password is refused; that the role reaches its database only, and the
# workstations only over TLS; that the client, given the printed settings and TLS
# required, logs into the database the tool made (LoginProbe); and that the role backs its
# database up with the tool, which the administrator restores on the server machine.
# Before anything is made, and on the set-up server without a change, an address this
# machine does not have (or a name of none of its addresses) is refused, naming it and the
# machine's addresses; so is a user without sudo, in a sentence. A cluster that started
# while something held the workstations' address (so it listens on loopback alone) gets
# no settings printed but the server log's reason.
# usage: tst_serversetup.sh SCRIPT SERVER_BIN CLIENT_BIN LOGINPROBE
set -euo pipefail
script=$1 server_bin=$2 client_bin=$3 probe=$4
[ "$(id -u)" = 0 ] || { echo "SKIP: making a PostgreSQL cluster needs root"; exit 77; }
command -v pg_createcluster >/dev/null || { echo "SKIP: no postgresql-common"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(ls /usr/lib/postgresql | sort -V | tail -n 1)
cluster=qsetup$$
port=$((20000 + $$ % 20000))
while (: </dev/tcp/127.0.0.1/$port) 2>/dev/null; do port=$((port + 1)); done
work=$(mktemp -d)
chmod 755 "$work"
holder=
cleanup() {
    [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
    pg_dropcluster --stop "$version" "$cluster" 2>/dev/null || true
    rm -f "/var/log/postgresql/postgresql-$version-$cluster.log"
    rm -rf "$work"
}
trap cleanup EXIT
unset PGHOST PGPORT PGUSER PGPASSWORD PGDATABASE PGSERVICE XDG_CONFIG_HOME XDG_DATA_HOME
export PG_CLUSTER_CONF_ROOT=$work/etc QUENDAL_PG_VERSION=$version QUENDAL_PG_CLUSTER=$cluster \
       QUENDAL_PG_PORT=$port QUENDAL_PG_DATADIR=$work/data QUENDAL_SECRET_DIR=$work/secret \
       QUENDAL_SERVER_BIN=$server_bin QUENDAL_DATABASE=Workshop QUENDAL_ROLE=workshop
mkdir -p "$PG_CLUSTER_CONF_ROOT"

# 127.0.0.2 is a loopback address the cluster does not listen on by default.
address=127.0.0.2
admin() { runuser -u postgres -- psql --cluster "$version/$cluster" -X -q -At -d postgres -c "$1"; }
state() {
    admin "SELECT rolpassword, rolcreatedb FROM pg_authid WHERE rolname = 'workshop'"
    admin "SELECT pg_postmaster_start_time()"
    md5sum "$work/etc/$version/$cluster/pg_hba.conf" "$work/data/postgresql.auto.conf" \
        "$work/secret/"*
}

# Every command line seen while the script runs, read from /proc as any user could.
watch() {
    perl -e '
        my $done = 0;
        $SIG{TERM} = sub { $done = 1 };
        open(my $out, ">", $ARGV[0]) or die;
        my %seen;
        until ($done) {
            opendir(my $d, "/proc") or die;
            for my $p (grep { /^\d+$/ } readdir $d) {
                open(my $f, "<", "/proc/$p/cmdline") or next;
                local $/;
                my $c = <$f>;
                print $out "$c\n" if defined $c && length $c && !$seen{$c}++;
            }
            closedir $d;
        }
        close $out;' "$work/cmdlines.$1" &
    watcher=$!
}
unwatch() { kill -TERM "$watcher"; wait "$watcher" || true; }

# Refused before anything is made: no cluster, no data folder, no password file.
nothing_made() {
    [ -z "$(pg_lsclusters -h | awk -v c="$cluster" '$2 == c')" ] || fail "$1: a cluster was made"
    [ ! -e "$work/data" ] && [ ! -e "$work/secret" ] || fail "$1: a data folder or password file was made"
}
# foreign WHAT ADDRESS [COMMAND...]: the script, run through COMMAND, refuses ADDRESS in a
# sentence naming it and each address of this machine.
foreign() {
    local out a
    out=$("${@:3}" bash "$script" server "$2" 2>&1) && fail "$1: the script went on: $out"
    for a in "$2" $(ip -o addr show | awk '!/ scope link / {sub(/\/.*/, "", $4); print $4}'); do
        grep -qF -- "$a" <<<"$out" || fail "$1: \"$a\" is not named: $out"
    done
    echo "$1: $out"
}
# Addresses for documentation, which no machine has.
foreign "an address of another machine" 203.0.113.7
nothing_made "an address of another machine"
foreign "a name that resolves to nothing" "qnohost$$.invalid"
nothing_made "a name that resolves to nothing"
# A name of other machines, from a hosts file of this test's own.
printf '203.0.113.9 qworkshop%s\n' $$ >"$work/hosts"
in_hosts() { unshare -m sh -c 'mount --bind "$0" /etc/hosts && exec "$@"' "$work/hosts" "$@"; }
if in_hosts getent hosts "qworkshop$$" >/dev/null 2>&1; then
    foreign "a name of another machine" "qworkshop$$" in_hosts
    nothing_made "a name of another machine"
else
    echo "SKIP: a name of another machine: no mount namespace for a hosts file of the test's own"
fi
# A user without sudo, with nothing to build: told so, not "sudo: not found".
mkdir -p "$work/nosudo" "$work/scripts"
install -m 0755 "$script" "$work/scripts/quendal"
IFS=: read -ra dirs <<<"$PATH"
for d in "${dirs[@]}"; do
    for f in "$d"/*; do
        if [ -e "$f" ] && [ "${f##*/}" != sudo ] && [ ! -e "$work/nosudo/${f##*/}" ]; then
            ln -s "$f" "$work/nosudo/"
        fi
    done
done
rc=0
out=$(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env PATH="$work/nosudo" \
    bash "$work/scripts/quendal" server "$address" 2>&1) || rc=$?
[ "$rc" != 0 ] && [ "$rc" != 127 ] && grep -q "没有 sudo" <<<"$out" ||
    fail "without sudo: exit status $rc: $out"
nothing_made "without sudo"
echo "without sudo: $out"

watch 1
first=$(bash "$script" server "$address") || { unwatch; fail "first run: $first"; }
unwatch
before=$(state)
watch 2
second=$(bash "$script" server "$address") || { unwatch; fail "second run: $second"; }
unwatch
[ "$(state)" = "$before" ] || fail "the second run changed the server"
grep -q "创建" <<<"$second" && fail "the second run made something again: $second"
foreign "an address of another machine, once set up" 203.0.113.7
[ "$(state)" = "$before" ] || fail "a refused address changed the server"

setting() { sed -n "s/^ *$1：//p" <<<"$second"; }
server=$(setting 服务器名称) database=$(setting 数据库名称) role=$(setting 数据库用户)
secret=$(setting 数据库密码 | sed 's/^见 \([^（]*\)（.*/\1/')
[ "$server" = "$address:$port" ] || fail "printed server name: $server"
[ "$database" = Workshop ] && [ "$role" = workshop ] || fail "printed settings: $second"
[ "$(stat -c '%a %U' "$secret")" = "600 root" ] || fail "the password file is readable by others"
grep -q "$(cat "$secret")" <<<"$first$second" && fail "the password was printed"
password=$(cat "$secret")
grep -c . "$work/cmdlines.1" >/dev/null || fail "no command line was watched"
grep -aqF "$password" "$work/cmdlines.1" "$work/cmdlines.2" &&
    fail "the password was in a command line: $(grep -ahF "$password" "$work"/cmdlines.* | tr "\\0" " ")"

# Another system user from 127.0.0.1, as a workstation would.
# The password goes through the environment (/proc/PID/environ is its owner's only).
login() { PGPASSWORD=$1 runuser -u nobody -- psql -X -q -At \
    "host=${host:-127.0.0.1} port=$port dbname=${dbname:-$database} user=$role sslmode=$2" -c "$3"; }
[ "$(login "$password" prefer 'SELECT count(*) > 0 FROM tbsysmsg')" = t ] ||
    fail "the role cannot read the tool's tables"
[ "$(login "$password" prefer 'SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()')" = t ] ||
    fail "the workstation's login did not use TLS"
grep -q "TLS）：是" <<<"$second" || fail "TLS not reported: $second"
login "wrong$password" prefer 'SELECT 1' 2>/dev/null && fail "a wrong password was accepted"
[ "$(admin "SELECT rolsuper OR rolcreatedb OR rolcreaterole FROM pg_authid WHERE rolname = 'workshop'")" = f ] ||
    fail "the role keeps rights beyond its database"

# Its database only, also from loopback.
for other in template1 postgres; do
    dbname=$other login "$password" prefer 'SELECT 1' 2>/dev/null && fail "the role reached $other"
done
# The workstations' lines (anything but loopback) take TLS only: the role's block refuses
# whatever its lines before the refusal do not let through, and those lines are loopback,
# or TLS to its database.
rules="SELECT line_number, type, database, address, auth_method FROM pg_hba_file_rules
       WHERE user_name && ARRAY['workshop', 'all']"
refusal=$(admin "SELECT min(line_number) FROM ($rules) r WHERE type = 'host' AND address = 'all'
                 AND auth_method = 'reject' AND database = '{all}'")
[ -n "$refusal" ] || fail "pg_hba.conf lets the role in elsewhere: $(admin "$rules")"
[ "$(admin "SELECT count(*) FROM ($rules) r WHERE line_number < $refusal AND auth_method <> 'reject'
            AND (database <> '{Workshop}' OR (type <> 'hostssl' AND address NOT IN ('127.0.0.1', '::1')))")" = 0 ] ||
    fail "pg_hba.conf lets the role in without TLS or elsewhere: $(admin "$rules")"
[ "$(admin "SELECT min(line_number) FILTER (WHERE auth_method = 'reject') =
                   min(line_number) FROM ($rules) r WHERE type = 'local'")" = t ] ||
    fail "pg_hba.conf lets the role in through the local socket: $(admin "$rules")"
# From a workstation's address (when the connection comes from it), no TLS is refused.
if [ "$(host=$address login "$password" prefer 'SELECT host(inet_client_addr())')" = "$address" ]; then
    host=$address login "$password" disable 'SELECT 1' 2>/dev/null &&
        fail "a workstation connected without TLS"
fi

# The client with the printed settings, from the named address, TLS required.
export HOME=$work/home
mkdir -p "$HOME/.config/Zorrel"
(umask 077; printf '[ServerConfig]\nServerName=%s\nDatabaseName=%s\nLoginName=%s\nLoginPass=%s\nRequireTls=1\n' \
    "$server" "$database" "$role" "$password" >"$HOME/.config/Zorrel/Quendal.ini")
# The probe is preloaded into the client alone, never into timeout.
log=$(QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    timeout 180 env LD_PRELOAD="$probe" "$client_bin" 2>&1) ||
    fail "the client did not log in: $log"
grep -qF "$password" <<<"$log" && fail "the client showed the password"

# The role backs up its own database with the tool, from the workstations' address and
# from loopback, over TLS; the server's log shows every connection of the role with the
# tool's name (pg_dump's included) and TLS.
[ "$(login "$password" prefer "INSERT INTO tbsysmsg (f_csmc, f_csz) VALUES ('QUENDAL_COPY', '备份的值')
                               RETURNING f_csz")" = 备份的值 ] || fail "the role cannot write"
admin "ALTER SYSTEM SET log_connections = on" && admin "SELECT pg_reload_conf()" >/dev/null
until [ "$(admin 'SHOW log_connections')" = on ]; do sleep 0.2; done
logfile=$(pg_lsclusters -h | awk -v v="$version" -v c="$cluster" '$1 == v && $2 == c {print $7}')
seen=$(wc -l <"$logfile")
for from in "$address:$port" "127.0.0.1:$port"; do
    out=$(PGPASSWORD=$password "$server_bin" --backup "$database" --to "$work/copy-${from%%:*}.dump" \
        --server "$from" --user "$role" </dev/null 2>&1) || fail "the role's backup from $from: $out"
done
authorized=$(tail -n +"$((seen + 1))" "$logfile" | grep "connection authorized: user=$role ")
[ "$(grep -c . <<<"$authorized")" -ge 4 ] || fail "the backups' connections were not logged: $authorized"
grep -v "application_name=Server@$(hostname) SSL enabled" <<<"$authorized" &&
    fail "a connection of the backups without the tool's name or TLS"

# Asked for no TLS (PGSSLMODE=disable) from a workstation's address, the tool's own login
# is refused as pg_dump's would be, in the tool's sentence, before pg_dump runs.
if [ "$(host=$address login "$password" prefer 'SELECT host(inet_client_addr())')" = "$address" ]; then
    err=$(PGSSLMODE=disable PGPASSWORD=$password "$server_bin" --backup "$database" --to "$work/plain.dump" \
        --server "$address:$port" --user "$role" </dev/null 2>&1) && fail "a backup without TLS"
    [ "$err" = "服务器 $address:$port 拒绝用户“$role”的这次登录：不允许从这台电脑登录，或不允许登录数据库“$database”。" ] ||
        fail "the refusal of a backup without TLS: $err"
    [ ! -e "$work/plain.dump" ] || fail "a backup without TLS left a file"
fi

# Kept out of the maintenance database by the script's lines: a backup of it is refused in
# the tool's sentence, and so are a creation and a restore, saying what they need, before
# doing anything.
err=$(PGPASSWORD=$password "$server_bin" --backup postgres --to "$work/no.dump" --server "$address:$port" \
    --user "$role" </dev/null 2>&1) && fail "the role backed up postgres"
[ "$err" = "服务器 $address:$port 拒绝用户“$role”的这次登录：不允许从这台电脑登录，或不允许登录数据库“postgres”。" ] ||
    fail "the refusal of the server's reject line: $err"
err=$(PGPASSWORD=$password "$server_bin" --restore "$work/copy-$address.dump" --as Other \
    --server "$address:$port" --user "$role" </dev/null 2>&1) && fail "the role restored"
[ "$err" = "服务器 $address:$port 拒绝用户“$role”的这次登录：不允许从这台电脑登录，或不允许登录数据库“postgres”。创建和恢复数据库要用可以从这台电脑进入维护数据库 postgres 并创建数据库的登录名。" ] ||
    fail "the role's restore: $err"

# The administrator restores the copy on the server machine as the README says: the
# cluster's superuser through the local socket; the new database equals the source.
install -o postgres -m 0600 "$work/copy-$address.dump" "$work/admin.dump"
out=$(runuser -u postgres -- env HOME="$work" "$server_bin" --restore "$work/admin.dump" --as Restored \
    --server "/var/run/postgresql:$port" </dev/null 2>&1) || fail "the administrator's restore: $out"
restoring=$(tail -n +"$((seen + 1))" "$logfile" | grep "connection authorized: user=postgres database=Restored ")
[ -n "$restoring" ] && ! grep -v "application_name=Server@$(hostname)\( \|$\)" <<<"$restoring" ||
    fail "a connection of the restore without the tool's name: $restoring"
content() { runuser -u postgres -- pg_dump --cluster "$version/$cluster" --no-owner --no-privileges -d "$1" |
    grep -v -e '^--' -e '^\\restrict' -e '^\\unrestrict'; }
diff <(content "$database") <(content Restored) >"$work/diff" || fail "the restored copy differs: $(head -20 "$work/diff")"
# Handed to the role and put in the place of its database, it is the role's to change.
runuser -u postgres -- psql --cluster "$version/$cluster" -X -q -d Restored -v ON_ERROR_STOP=1 \
    -c "ALTER DATABASE \"Restored\" OWNER TO $role" \
    -c "DO \$\$ DECLARE t text; BEGIN FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' LOOP EXECUTE format('ALTER TABLE public.%I OWNER TO $role', t); END LOOP; END \$\$" ||
    fail "the hand-over"
admin "ALTER DATABASE \"$database\" RENAME TO \"${database}_old\"" && admin "ALTER DATABASE \"Restored\" RENAME TO \"$database\""
[ "$(login "$password" prefer "ALTER TABLE tbsysmsg ADD f_more int; ALTER TABLE tbsysmsg DROP f_more;
                               SELECT f_csz FROM tbsysmsg WHERE f_csmc = 'QUENDAL_COPY'")" = 备份的值 ] ||
    fail "the role cannot work on the restored database"

# Started while a program held the workstations' address, the cluster listens on loopback
# alone; the program gone, a run with nothing to change prints no settings but the
# address, the port and the server log's line about it.
pg_ctlcluster "$version" "$cluster" stop
perl -MIO::Socket::INET -e '
    my $s = IO::Socket::INET->new(LocalAddr => $ARGV[0], LocalPort => $ARGV[1], Listen => 16,
                                  ReuseAddr => 1) or die "listen: $!";
    while (my $c = $s->accept) { close $c }' "$address" "$port" &
holder=$!
for _ in $(seq 100); do (: </dev/tcp/"$address"/$port) 2>/dev/null && break; sleep 0.1; done
kill -0 "$holder" || fail "the program holding the address did not start"
pg_ctlcluster "$version" "$cluster" start
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=
out=$(bash "$script" server "$address" 2>&1) && fail "settings for an address nothing listens on: $out"
grep -qF "没有在地址 $address 的端口 $port 上接受连接" <<<"$out" || fail "the address is not named: $out"
grep -qF "\"$address\"" <<<"$out" || fail "the server log's reason is not given: $out"
grep -q "服务器名称" <<<"$out" && fail "settings printed: $out"
echo "$out"

echo "$second"
echo "shared server set up twice; workstation logins pass"
