#!/usr/bin/env bash
# Runs every test on both engines: starts a throw-away PostgreSQL cluster on loopback
# (pg_virtualenv), runs CTest inside it, and drops the cluster afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
export QUENDAL_REQUIRE_PG=1
exec pg_virtualenv -t -o max_connections=200 ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
