#!/usr/bin/env bash
# The program's plug-ins reach tests/dll through one build step: two steps copying the same
# file at once make a parallel build fail ("Error copying file"). Reads the build tree that
# the Makefile generator made; a step of a target that no longer exists does not count.
# usage: tst_plugincopies.sh BUILD_DIR
set -euo pipefail
build=$1
[ -f "$build/CMakeFiles/Makefile2" ] || { echo "SKIP: not a Makefile build"; exit 77; }
steps=()
while IFS= read -r make; do
    dir=${make#"$build"/}
    dir=${dir%/build.make}
    grep -q -- "-E copy .*/tests/dll/" "$make" || continue
    grep -qF "$dir/all:" "$build/CMakeFiles/Makefile2" && steps+=("${dir##*/}")
done < <(find "$build" -path '*/CMakeFiles/*.dir/build.make')
[ ${#steps[@]} = 1 ] || { echo "FAIL: ${#steps[@]} build steps copy into tests/dll: ${steps[*]}" >&2; exit 1; }
echo "PASS: ${steps[0]}"
