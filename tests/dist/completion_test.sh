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
complete_line "--from --to --help" lines --
complete_line "동대구" lookup --from 동대
complete_line "동대구" lookup --from ㄷㄷㄱ
complete_line "천안 천안아산" lookup --from 수원 --to 천안
complete_line "새마을" lookup --class 새
complete_line "next" lookup --then n
complete_line "천안아산" stations ㅊㅇㅇ
exit $status
