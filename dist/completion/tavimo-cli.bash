# bash completion for tavimo-cli
# The commands and their options come from the program's own usage text, the station names
# from `tavimo-cli stations`, so both follow the installed program.
# shellcheck shell=bash

# Prints "COMMAND OPTION" pairs (and "COMMAND -" for a command without options) read from the
# usage block of --help.
_tavimo_cli_usage() {
    "$1" --help 2>/dev/null | awk '
        /^Usage:/ { inside = 1; next }
        inside && /^$/ { exit }
        inside {
            start = 1
            if ($1 == "tavimo-cli" && $2 !~ /^-/) { command = $2; print command, "-"; start = 3 }
            else if ($1 == "tavimo-cli") { command = ""; next }
            for (i = start; i <= NF; i++)
                if (command != "" && match($i, /--[a-z][a-z-]*/))
                    print command, substr($i, RSTART, RLENGTH)
        }'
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
    local program=${words[0]} usage command
    usage=$(_tavimo_cli_usage "$program")

    if [ "$cword" -eq 1 ]; then
        mapfile -t COMPREPLY < <(compgen -W "$(awk '{print $1}' <<<"$usage" | sort -u) --help --version" -- "$cur")
        return
    fi
    command=${words[1]}

    # The stations are those of the timetable folder the line names with --data, if any.
    local data=() i
    for ((i = 2; i < cword; i++)); do
        case ${words[i]} in
            --data) [ $((i + 1)) -lt "$cword" ] && data=(--data "${words[i + 1]}") ;;
            --data=*) data=(--data "${words[i]#--data=}") ;;
        esac
    done

    local IFS=$'\n'
    case $prev in
        --from | --to)
            # The finder matches a part of the name or its initial consonants (ㄷㄷㄱ), so its
            # answers are offered as they are, not filtered by prefix.
            mapfile -t COMPREPLY < <("$program" stations "${data[@]}" "$cur" 2>/dev/null | cut -d' ' -f1)
            return
            ;;
        --class)
            mapfile -t COMPREPLY < <(compgen -W $'0\n1\n2\n3\n4\n전체\nKTX\n새마을\n무궁화\n통일호' -- "$cur")
            return
            ;;
        --then)
            mapfile -t COMPREPLY < <(compgen -W $'next\nprev' -- "$cur")
            return
            ;;
        --at)
            local times=() h m
            for h in {00..23}; do
                for m in 00 10 20 30 40 50; do times+=("$h:$m"); done
            done
            mapfile -t COMPREPLY < <(compgen -W "${times[*]}" -- "$cur")
            declare -F __ltrim_colon_completions >/dev/null && __ltrim_colon_completions "$cur"
            return
            ;;
        --data)
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
    esac
    [ "$split" = true ] && return

    if [ "$command" = stations ] && [[ $cur != -* ]]; then
        mapfile -t COMPREPLY < <("$program" stations "${data[@]}" "$cur" 2>/dev/null | cut -d' ' -f1)
        return
    fi
    local options
    options=$(awk -v c="$command" '$1 == c && $2 != "-" { print $2 }' <<<"$usage")
    mapfile -t COMPREPLY < <(compgen -W "$options"$'\n--help' -- "$cur")
}

complete -F _tavimo_cli tavimo-cli
