#!/usr/bin/env bash
# Makes the Debian package and unpacks it into a scratch root; checks that it carries the
# launchers, desktop entries, icons and plug-ins, that Debian's checks pass (lintian,
# desktop-file-validate), and that it depends on the package of every library its files
# link and on the packages Qt loads at run time; that the package's build builds nothing
# but what ships; that the manual pages name every option of the programs' usage; then
# runs the installed programs from their launchers: the tool creates a database and the client logs into it and opens a module
# window (LoginProbe), on the embedded engine and on PostgreSQL.
# usage: tst_package.sh BUILD_DIR LOGINPROBE
set -euo pipefail
build=$1 probe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(echo "$work"/package/quendal_*.deb)
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g')
dpkg -x "$deb" "$work/root"
root=$work/root

# What the menu and the PATH reach.
for f in usr/bin/quendal usr/bin/quendal-server usr/lib/quendal/Quendal usr/lib/quendal/Server \
         usr/share/applications/quendal.desktop usr/share/applications/quendal-server.desktop \
         usr/share/icons/hicolor/scalable/apps/quendal.svg \
         usr/share/icons/hicolor/scalable/apps/quendal-server.svg \
         usr/lib/quendal/dll/Stockslip.so usr/lib/quendal/dll/Permbook.so; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
done
plugins=$(find "$root/usr/lib/quendal/dll" -name '*.so' | wc -l)
built=$(find "$build/bin/dll" -name '*.so' | wc -l)
[ "$plugins" = "$built" ] || fail "$plugins plug-ins packaged, $built built"
for d in quendal quendal-server; do
    entry=$root/usr/share/applications/$d.desktop
    grep -qx "Exec=$d" "$entry" || fail "$d.desktop does not start $d"
    grep -qx "Icon=$d" "$entry" || fail "$d.desktop names another icon"
    grep -q '^Name=.*[^ -~]' "$entry" || fail "$d.desktop has no Chinese name"
    grep -q '^Comment=.*[^ -~]' "$entry" || fail "$d.desktop has no Chinese comment"
    desktop-file-validate "$entry" || fail "$d.desktop does not validate"
done

# Debian's own checks: no error or warning, and the hardening of every binary (its tags
# are informational, shown with -I).
tags=$(lintian -I --pedantic --no-tag-display-limit "$deb" 2>&1) || true
# A hardening tag at any level is a fault; an override the sanitized build leaves unused
# (its Server has fortified calls) is not.
if grep -E '^[EW]: |^[EWIP]: [^ ]+ hardening-' <<<"$tags"; then fail "lintian finds faults in the package"; fi

# Every library a program or plug-in links comes from a package it depends on. dpkg is
# asked once, for all the libraries together.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
declare -A linker owners
while IFS= read -r -d '' elf; do
    readelf -h "$elf" >/dev/null 2>&1 || continue
    for lib in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        [ -n "${linker[$lib]:-}" ] || linker[$lib]=${elf#"$root"}
    done
done < <(find "$root" -type f -print0)
[ ${#linker[@]} -gt 0 ] || fail "no file of the package links a library"
while IFS= read -r line; do
    [[ $line == diversion* || $line != *': '* ]] && continue
    lib=${line##*/} packages=${line%%: /*}
    for p in ${packages//,/ }; do owners[$lib]+="${p%%:*}"$'\n'; done
done < <(printf "*/$multiarch/%s\\n" "${!linker[@]}" | xargs -d '\n' dpkg -S 2>/dev/null || true)
for lib in "${!linker[@]}"; do
    file=${linker[$lib]} provided=$(sort -u <<<"${owners[$lib]:-}" | sed '/^$/d')
    [ -n "$provided" ] || fail "$file links $lib, which no package provides"
    grep -qxFf <(printf '%s\n' "$provided") <<<"$depends" ||
        fail "$file links $lib, but the package does not depend on $(xargs <<<"$provided")"
done

# The package's build (scripts/quendal package) builds what ships and no test or
# benchmark: the targets it builds are its dependencies' closure in the makefiles.
graph=$(sed -n 's|^\([^ #]*\)\.dir/all: \(.*\)\.dir/all$|\1 \2|p' "$build/CMakeFiles/Makefile2")
targets=" CMakeFiles/shipped " next=$targets
while [ -n "${next// }" ]; do
    found=
    for t in $next; do
        for d in $(awk -v t="$t" '$1 == t {print $2}' <<<"$graph"); do
            [[ $targets == *" $d "* ]] || { targets+="$d "; found+=" $d "; }
        done
    done
    next=$found
done
for t in shell/CMakeFiles/Quendal dbtool/server/CMakeFiles/Server modules/slips/Stockslip/CMakeFiles/Stockslip; do
    [[ $targets == *" $t "* ]] || fail "the package's build leaves out $t"
done
if tr ' ' '\n' <<<"$targets" | grep -E '^(tests|bench)/'; then
    fail "the package's build compiles tests or benchmarks"
fi

# The plug-ins and drivers Qt loads at run time.
for p in libqt6sql6-sqlite libqt6sql6-psql libqt6svg6 fonts-wqy-zenhei qt6-translations-l10n \
         postgresql-client; do
    grep -qx "$p" <<<"$depends" || fail "the package does not depend on $p"
done

# Both programs answer the package's version.
[ "$("$root/usr/bin/quendal" --version)" = "Quendal $version" ] || fail "Quendal --version"
[ "$("$root/usr/bin/quendal-server" --version)" = "quendal-server $version" ] || fail "Server --version"

# Each manual page names every option its program's usage prints, in the synopsis and
# among the options.
for p in quendal quendal-server; do
    page=$(zcat "$root/usr/share/man/man1/$p.1.gz" | tr -d '\\')
    for o in $("$root/usr/bin/$p" --help | grep -o -- '--[a-z]\+' | sort -u); do
        for s in SYNOPSIS OPTIONS; do
            sed -n "/^\.SH $s/,/^\.SH /p" <<<"$page" | grep -q -- "$o\b" ||
                fail "the manual page $p.1 lacks $o in its $s"
        done
    done
done

# quendal(1) says what the first start does, as the run below shows: the client opens the
# embedded Quendal.db and, on a new database, the system-parameters window.
first=$(zcat "$root/usr/share/man/man1/quendal.1.gz" | tr -d '\\' |
    sed -n '/^On its first start/,/^\.PP\|^\.SH/p' | tr '\n' ' ')
for w in Quendal.db 系统参数设置; do
    grep -qF "$w" <<<"$first" || fail "quendal(1) does not say that the first start opens $w"
done
grep -q 'asks for the server settings' <<<"$first" && fail "quendal(1) says the first start asks for the server settings"

# Creates a database with the installed tool, then logs in with the installed client.
# The probe is preloaded into the client alone, never into timeout.
run_client() {
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
        timeout 180 env LD_PRELOAD="$probe" "$root/usr/bin/quendal"
}
export HOME=$work/home-sqlite
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME"
"$root/usr/bin/quendal-server" --create Quendal >/dev/null
run_client || fail "the installed client did not log in on the embedded engine"

if [ -n "${PGHOST:-}" ]; then
    database=qpkg_$$
    export HOME=$work/home-pg
    mkdir -p "$HOME/.config/Zorrel"
    (umask 077; printf '[ServerConfig]\nServerName=%s\nDatabaseName=%s\nLoginName=%s\nLoginPass=%s\n' \
        "$PGHOST:${PGPORT:-5432}" "$database" "$PGUSER" "$PGPASSWORD" >"$HOME/.config/Zorrel/Quendal.ini")
    "$root/usr/bin/quendal-server" --create "$database" --server "$PGHOST:${PGPORT:-5432}" \
        --user "$PGUSER" </dev/null >/dev/null
    ok=0
    run_client || ok=$?
    psql -X -q -d postgres -c "DROP DATABASE $database" || true
    [ "$ok" = 0 ] || fail "the installed client did not log in on PostgreSQL"
elif [ "${QUENDAL_REQUIRE_PG:-}" = 1 ]; then
    fail "no PostgreSQL server (PGHOST is not set)"
fi
echo "package $version: installed programs create a database and log in"
