#!/usr/bin/env bash
# man_page.sh PROGRAM SUMMARY INCLUDE OUTPUT: PROGRAM's man page from its --help and --version
# by help2man, with the sections of the help2man include file INCLUDE, gzipped.
set -euo pipefail
program=$1
summary=$2
include=$3
output=$4
help2man --no-info --locale=C.UTF-8 --section=1 --name="$summary" --include="$include" \
    --output="$output" "$program"
gzip -9nf "$output"
