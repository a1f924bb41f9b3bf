#!/usr/bin/env bash
# completion_test.sh COMPLETION_SCRIPT TAVIMO_CLI: what bash completion offers for a line, the
# line split into words as bash splits it for a TAB (at blanks, and at = and :), with
# bash-completion loaded where it is installed.
set -uo pipefail
script=$(realpath "$1")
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
[ "$(complete -p tavimo-cli)" = "complete -F _tavimo_cli tavimo-cli" ] || {
    echo "FAIL: the script does not register _tavimo_cli" >&2
    exit 1
}
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/feeds/gtfs-folder" "$work/out-dir"
touch "$work/feeds/feed.zip" "$work/feeds/stations.csv"
cd "$work" || exit 1

# offers LINE: the offers for the end of LINE, sorted, one line.
offers() {
    local line=$1 word rest=$1
    COMP_WORDS=()
    # bash's own split: blanks end a word, and each of = and : is a word of its own.
    while [ -n "$rest" ]; do
        if [[ $rest =~ ^[[:space:]]+ ]]; then
            rest=${rest:${#BASH_REMATCH[0]}}
        elif [[ $rest =~ ^[=:] ]]; then
            COMP_WORDS+=("${BASH_REMATCH[0]}")
            rest=${rest:1}
        else
            [[ $rest =~ ^[^[:space:]=:]+ ]]
            word=${BASH_REMATCH[0]}
            COMP_WORDS+=("$word")
            rest=${rest:${#word}}
        fi
    done
    [[ $line =~ [[:space:]]$ ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$cli
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$cli ${line#* }"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _tavimo_cli
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
}

# expect WANTED LINE: the offers for LINE are WANTED.
expect() {
    local got
    got=$(offers "$2")
    if [ "$got" != "$1" ]; then
        echo "FAIL: '$2<TAB>': got '$got', wanted '$1'" >&2
        status=1
    fi
}

# The commands, and every option of each command, as --help names them.
expect "--help --version check import-gtfs lines lookup stations" "tavimo-cli "
expect "lines lookup" "tavimo-cli l"
expect "import-gtfs" "tavimo-cli i"
expect "-- --at --class --data --from --help --json --then --to" "tavimo-cli lookup --"
expect "-- --data --from --help --to" "tavimo-cli lines -"
expect "-- --data --help" "tavimo-cli check -"
expect "-- --data --help --json" "tavimo-cli stations -"
expect "-- --allow-empty --date --force --help --lines --out --report --route-types --stations --strict --week-of" \
    "tavimo-cli import-gtfs --"
expect "--week-of" "tavimo-cli import-gtfs feeds/feed.zip --w"
expect "built-in own" "tavimo-cli import-gtfs feeds/feed.zip --lines "
# Each option's values.
expect "동대구" "tavimo-cli lookup --from 동대"
expect "동대구" "tavimo-cli lookup --from ㄷㄷㄱ"
expect "동대구" "tavimo-cli lookup --from dongdae"
expect "천안 천안아산" "tavimo-cli lookup --from 수원 --to 천안"
expect "새마을" "tavimo-cli lookup --class 새"
expect "next" "tavimo-cli lookup --then n"
expect "08:00 08:10 08:20 08:30 08:40 08:50" "tavimo-cli lookup --at 08"
expect "out-dir" "tavimo-cli lookup --data ou"
expect "out-dir" "tavimo-cli check --data=ou"
expect "천안아산" "tavimo-cli stations ㅊㅇㅇ"
expect "천안아산" "tavimo-cli stations -- ㅊㅇㅇ"
# import-gtfs: the feed and the files and folders of its options.
expect "feeds/feed.zip feeds/gtfs-folder feeds/stations.csv" "tavimo-cli import-gtfs feeds/"
expect "out-dir" "tavimo-cli import-gtfs feeds/feed.zip --out o"
expect "out-dir" "tavimo-cli import-gtfs feeds/feed.zip --out=o"
expect "feeds/stations.csv" "tavimo-cli import-gtfs feeds/feed.zip --stations feeds/s"
expect "feeds/stations.csv" "tavimo-cli import-gtfs feeds/feed.zip --report feeds/s"
expect "$(date +%F)" "tavimo-cli import-gtfs feeds/feed.zip --week-of $(date +%Y-%m-%d)"
expect "$(date +%F)" "tavimo-cli import-gtfs feeds/feed.zip --date=$(date +%F)"
# After --, the operand only.
expect "feeds/feed.zip feeds/gtfs-folder feeds/stations.csv" "tavimo-cli import-gtfs -- feeds/"
# A flag takes no value: what follows is the next option.
expect "--force" "tavimo-cli import-gtfs feeds/feed.zip --strict --fo"
# A set with a network of its own: the stations of the folder --data names.
mkdir set
printf 'tavimo-network 1\nstation 0001 오송\nstation 0002 광주송정\nstation 0003 San Jose Diridon\nline 00 시험선\nstop 0001\nstop 0002\nstop 0003\nend\n' >set/Network.txt
expect "오송" "tavimo-cli lookup --data set --from ㅇㅅ"
expect "광주송정" "tavimo-cli lookup --to 오송 --data=set --from 광주"
expect "광주송정" "tavimo-cli stations --data set 광주"
expect "광주 서광주" "tavimo-cli stations 광주"
# A name that holds blanks is offered whole, as one word.
expect 'San\ Jose\ Diridon' "tavimo-cli lookup --data set --to San"

# zsh: every command and option of --help is in its completion too.
zsh_script=$(dirname "$script")/_tavimo-cli
for command in $(_tavimo_cli_commands "$cli"); do
    grep -q "^        $command)" "$zsh_script" || { echo "FAIL: _tavimo-cli lacks $command" >&2; status=1; }
    for option in $(_tavimo_cli_options "$cli" "$command" | awk '$1 != "OPERAND" && $1 != "--" && $1 != "--help" { print $1 }'); do
        # The command's block in the zsh script, up to its ;;
        awk -v c="        $command)" '$0 ~ "^" c { on = 1 } on { print } on && /;;/ { exit }' "$zsh_script" |
            grep -q -- "$option[=[]" || { echo "FAIL: _tavimo-cli lacks $command $option" >&2; status=1; }
    done
done
exit $status
