#!/usr/bin/env bash
# bench_report given a folder where its PDF cannot be made: refused with status 2 and a
# sentence naming the place, before any figure is printed; nothing is left behind.
# usage: tst_benchreport.sh BENCH_REPORT
set -euo pipefail
bench=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case: folder to give | what the refusal names
mkdir -p "$work/holds/engine.pdf" "$work/plain"
touch "$work/afile"
cases=(
    "$work/holds|$work/holds/engine.pdf"
    "$work/missing|$work/missing"
    "$work/afile|$work/afile"
)
for c in "${cases[@]}"; do
    folder=${c%%|*} named=${c#*|}
    rc=0
    "$bench" "$folder" >"$work/out" 2>"$work/err" || rc=$?
    [ "$rc" = 2 ] || fail "$folder: status $rc, not 2 ($(cat "$work/err"))"
    [ ! -s "$work/out" ] || fail "$folder: measured before refusing: $(cat "$work/out")"
    grep -qF "“$named”" "$work/err" || fail "$folder: the refusal does not name $named: $(cat "$work/err")"
done
[ -d "$work/holds/engine.pdf" ] && [ -z "$(ls -A "$work/holds/engine.pdf")" ] || fail "the folder engine.pdf was changed"
[ -z "$(ls -A "$work/plain")" ] || fail "left behind"
echo "PASS"
