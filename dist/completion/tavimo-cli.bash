# bash completion for tavimo-cli
# The commands come from `tavimo-cli --help`, each command's options and operand, with the kind
# of value each takes, from `tavimo-cli COMMAND --help`, the station names from
# `tavimo-cli stations`: all follow the installed program.
# shellcheck shell=bash

# Prints the commands of the program's --help, one a line.
_tavimo_cli_commands() {
    "$1" --help 2>/dev/null | awk '
        /^Commands:/ { inside = 1; next }
        inside && /^$/ { exit }
        inside && /^  [a-z]/ { print $1 }'
}

# Prints "NAME VALUE" for each option of COMMAND ("--out DIR", "--json -") and "OPERAND NAME"
# for its operand ("OPERAND FEED"), from the Options block of `PROGRAM COMMAND --help`.
_tavimo_cli_options() {
    "$1" "$2" --help 2>/dev/null | awk '
        /^Options:/ { inside = 1; next }
        inside && /^$/ { exit }
        inside && /^  [^ ]/ {
            split($0, parts, /  +/)
            n = split(parts[2], words, " ")
            if (words[1] ~ /^-/) print words[1], (n > 1 ? words[2] : "-")
            else print "OPERAND", words[1]
        }'
}

# Completes the value of kind $1 (a value name of --help) for the text $2 into COMPREPLY; the
# stations are those of the program $3 with the options that follow it (--data DIR).
_tavimo_cli_value() {
    local kind=$1 cur=$2 program=$3
    shift 3
    local IFS=$'\n'
    case $kind in
        NAME | QUERY)
            # The finder matches a part of the name, its initial consonants (ㄷㄷㄱ) or its
            # romanization, so its answers are offered as they are, not filtered by prefix.
            # A line is the name, its four-digit code and its lines; a set's own names may
            # hold blanks, which the offer escapes so that the name stays one word.
            mapfile -t COMPREPLY < <("$program" stations "$@" -- "$cur" 2>/dev/null |
                sed -E 's/ [0-9]{4}( .*)?$//; s/ /\\ /g')
            ;;
        CLASS)
            mapfile -t COMPREPLY < <(compgen -W $'0\n1\n2\n3\n4\n전체\nKTX\n새마을\n무궁화\n통일호' -- "$cur")
            ;;
        HH:MM)
            local times=() h m
            for h in {00..23}; do
                for m in 00 10 20 30 40 50; do times+=("$h:$m"); done
            done
            mapfile -t COMPREPLY < <(compgen -W "${times[*]}" -- "$cur")
            declare -F __ltrim_colon_completions >/dev/null && __ltrim_colon_completions "$cur"
            ;;
        YYYY-MM-DD)
            # Today and the coming Monday, the usual starts of a week to read.
            local days
            days=$(date +%F; date -d 'next monday' +%F 2>/dev/null)
            mapfile -t COMPREPLY < <(compgen -W "$days" -- "$cur")
            ;;
        DIR)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            ;;
        FILE* | FEED)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            ;;
        *"|"*)
            mapfile -t COMPREPLY < <(compgen -W "${kind//|/$'\n'}" -- "$cur")
            ;;
    esac
}

_tavimo_cli() {
    local cur prev words cword split=false
    if declare -F _init_completion >/dev/null; then
        _init_completion -s -n : || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi
    local program=${words[0]}
    local IFS=$'\n'

    if [ "$cword" -eq 1 ]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_tavimo_cli_commands "$program")"$'\n--help\n--version' -- "$cur")
        return
    fi
    local command=${words[1]} options
    options=$(_tavimo_cli_options "$program" "$command")
    [ -n "$options" ] || return

    # After --, only the operand. The stations are those of the folder --data names, if any.
    local i ended=false data=()
    for ((i = 2; i < cword; i++)); do
        case ${words[i]} in
            --) ended=true ;;
            --data)
                # bash splits --data=DIR into three words.
                local at=$((i + 1))
                [ "${words[at]:-}" = = ] && at=$((at + 1))
                $ended || [ "$at" -ge "$cword" ] || data=(--data "${words[at]}")
                ;;
            --data=*) $ended || data=(--data "${words[i]#--data=}") ;;
        esac
    done
    local operand
    operand=$(awk '$1 == "OPERAND" { print $2 }' <<<"$options")
    if ! $ended; then
        local kind
        kind=$(awk -v o="$prev" '$1 == o { print $2 }' <<<"$options")
        if [ -n "$kind" ] && [ "$kind" != - ]; then
            _tavimo_cli_value "$kind" "$cur" "$program" "${data[@]}"
            return
        fi
        [ "$split" = true ] && return
        if [[ $cur == -* ]] || [ -z "$operand" ]; then
            mapfile -t COMPREPLY < <(compgen -W "$(awk '$1 != "OPERAND" { print $1 }' <<<"$options")" -- "$cur")
            return
        fi
    fi
    [ -n "$operand" ] && _tavimo_cli_value "$operand" "$cur" "$program" "${data[@]}"
}

complete -F _tavimo_cli tavimo-cli
