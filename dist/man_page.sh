#!/usr/bin/env bash
# man_page.sh PROGRAM SUMMARY OUTPUT: PROGRAM's man page from its --help and --version by
# help2man, gzipped. help2man fills a multi-line usage block and the command list like prose;
# those lines are put back as --help lays them out, up to the first option.
set -euo pipefail
program=$1
summary=$2
output=$3
help=$(mktemp)
trap 'rm -f "$help"' EXIT
"$program" --help >"$help"

help2man --no-info --locale=C.UTF-8 --section=1 --name="$summary" --output="$output.tmp" "$program"
awk -v helpfile="$help" '
    { page[++n] = $0 }
    END {
        # The first option of the page: a .TP whose tag is \fB\-\-...
        for (i = 1; i <= n; i++) if (page[i] == ".SS \"Usage:\"") start = i
        if (start) for (i = start; i < n; i++) if (page[i] == ".TP" && page[i + 1] ~ /^\\fB\\-\\-/) { stop = i; break }
        if (!start || !stop) { for (i = 1; i <= n; i++) print page[i]; exit }
        for (i = 1; i <= start; i++) print page[i]
        print ".nf"
        inside = 0
        while ((getline line < helpfile) > 0) {
            if (line ~ /^Usage:/) { inside = 1; continue }
            if (line ~ /^  *--[a-z]/) break
            if (!inside) continue
            gsub(/\\/, "\\e", line); gsub(/-/, "\\-", line); sub(/^[.\x27]/, "\\\\&&", line)
            print line
        }
        print ".fi"
        for (i = stop; i <= n; i++) print page[i]
    }' "$output.tmp" >"$output"
rm -f "$output.tmp"
gzip -9nf "$output"
