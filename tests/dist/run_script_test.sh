#!/usr/bin/env bash
# run_script_test.sh SOURCE_DIR BUILD_DIR: scripts/run without a display builds tavimo-cli and
# names a path that runs.
set -uo pipefail
source_dir=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TAVIMO_BUILD_DIR="$build" \
    "$source_dir/scripts/run" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "exit status $status: $err"
command=$(grep -o '/[^ ]*/tavimo-cli lookup --from 수원 --to 대전' <<<"$err") ||
    fail "no command named: $err"
# shellcheck disable=SC2086
$command --at 08:00 --data "$source_dir/data/TimeData" >/dev/null || fail "$command does not run"
echo "named: $command"
