#!/usr/bin/env bash
# completion_test.sh COMPLETION_SCRIPT TAVIMO_CLI: what bash completion offers, with
# bash-completion loaded where it is installed.
set -uo pipefail
script=$1
cli=$2
for loader in /usr/share/bash-completion/bash_completion /etc/bash_completion; do
    if [ -r "$loader" ]; then
        # shellcheck disable=SC1090
        source "$loader"
        break
    fi
done
# shellcheck disable=SC1090
source "$script"
status=0

# complete WANTED WORDS...: completes the last word of the line and compares the offers.
complete_line() {
    local wanted=$1
    shift
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _tavimo_cli
    local got
    got=$(printf '%s ' "${COMPREPLY[@]}")
    if [ "${got% }" != "$wanted" ]; then
        echo "FAIL: tavimo-cli $*<TAB>: got '${got% }', wanted '$wanted'" >&2
        status=1
    fi
}

complete_line "lines lookup" l
complete_line "--from --to --class --at --data --then --json --help" lookup --
complete_line "--from --to --data --help" lines --
complete_line "동대구" lookup --from 동대
complete_line "동대구" lookup --from ㄷㄷㄱ
complete_line "천안 천안아산" lookup --from 수원 --to 천안
complete_line "새마을" lookup --class 새
complete_line "next" lookup --then n
complete_line "천안아산" stations ㅊㅇㅇ

# A set with a network of its own: the stations of the folder --data names.
set_dir=$(mktemp -d)
trap 'rm -rf "$set_dir"' EXIT
printf 'tavimo-network 1\nstation 0001 오송\nstation 0002 광주송정\nline 00 시험선\nstop 0001\nstop 0002\nend\n' >"$set_dir/Network.txt"
complete_line "오송" lookup --data "$set_dir" --from ㅇㅅ
complete_line "광주송정" lookup --to 오송 --data="$set_dir" --from 광주
complete_line "광주송정" stations --data "$set_dir" 광주
complete_line "광주 서광주" stations 광주
exit $status
