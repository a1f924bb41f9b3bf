#!/usr/bin/env bash
# install_test.sh BUILD_DIR SOURCE_DIR: installs the build into a temporary prefix and uses it
# as a user would: a look-up from another folder through the bin/ link, the user's own
# timetables imported and read first, the man pages against --help, the icons, the metainfo
# and the completion where bash-completion looks.
set -euo pipefail
build=$1
source_dir=$2
prefix=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$prefix" "$home"' EXIT
# The user is a new one, with no data of their own yet.
export HOME=$home
unset XDG_DATA_HOME
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
manifest=$build/install_manifest.txt
# Without help2man the build writes no man pages.
man_pages=false
[ -e "$build/dist/tavimo-cli.1.gz" ] && man_pages=true
wanted=(bin/tavimo-cli lib/tavimo/tavimo-cli lib/tavimo/tavimo-import-gtfs lib/tavimo/TimeData
        share/tavimo/TimeData/DownData_00.txt)
$man_pages && wanted+=(share/man/man1/tavimo-cli.1.gz)
for installed in "${wanted[@]}"; do
    grep -qx "$prefix/$installed" "$manifest" || fail "$installed is not in install_manifest.txt"
done
[ -L "$prefix/bin/tavimo-cli" ] || fail "bin/tavimo-cli is not a link"
[ "$(readlink -f "$prefix/lib/tavimo/TimeData")" = "$(readlink -f "$prefix/share/tavimo/TimeData")" ] ||
    fail "lib/tavimo/TimeData does not lead to share/tavimo/TimeData"
ls "$prefix"/share/bash-completion/completions/tavimo-cli >/dev/null

# From any folder, through the link: the program finds its timetables beside itself.
out=$(cd / && "$prefix/bin/tavimo-cli" lookup --from 수원 --to 대전 --at 08:00)
grep -q '^=================================$' <<<"$out" || fail "no result list"
[ "$(grep -c ' : ' <<<"$out")" -eq 8 ] || fail "not seven trains: $out"

# import-gtfs runs the program installed beside tavimo-cli; only that one loads the zip library,
# and only for a zipped feed.
(cd / && "$prefix/bin/tavimo-cli" import-gtfs "$source_dir/data/sample-gtfs" --out "$prefix/imported" 2>/dev/null) ||
    fail "import-gtfs through the installed link failed"
[ -e "$prefix/imported/UpData_00.txt" ] || fail "import-gtfs wrote no set"
rm -rf "$prefix/imported"
"$prefix/bin/tavimo-cli" import-gtfs "$source_dir/tests/gtfs/fixtures/caltrain_20160406_cut.zip" \
    --out "$prefix/imported" >/dev/null 2>&1 || fail "import-gtfs of a zipped feed failed"
[ -e "$prefix/imported/Network.txt" ] || fail "import-gtfs of a zipped feed wrote no set"
rm -rf "$prefix/imported"
if command -v readelf >/dev/null; then
    needed=$(readelf -d "$prefix/lib/tavimo/tavimo-cli" | grep NEEDED || true)
    if grep -Eq 'libzip|libcsv|libcrypto' <<<"$needed"; then
        fail "tavimo-cli loads a library only the import needs: $needed"
    fi
    needed=$(readelf -d "$prefix/lib/tavimo/tavimo-import-gtfs" | grep NEEDED || true)
    if grep -Eq 'libzip|libcrypto' <<<"$needed"; then
        fail "tavimo-import-gtfs loads the zip library before it opens a zip: $needed"
    fi
fi


# The user's own timetables: one command imports a feed where both programs look first.
user_set=$home/.local/share/tavimo/TimeData
"$prefix/bin/tavimo-cli" import-gtfs "$source_dir/data/sample-gtfs" --lines built-in >/dev/null 2>&1 ||
    fail "import-gtfs without --out failed"
[ -f "$user_set/DownData_00.txt" ] || fail "import-gtfs did not write $user_set"
cmp -s "$user_set/DownData_00.txt" "$prefix/share/tavimo/TimeData/DownData_00.txt" ||
    fail "the imported set differs from the bundled one"
# With a file of the user's set gone, the look-up says so: it read that set, not the bundled one.
rm "$user_set/DownData_00.txt"
err=$(cd / && "$prefix/bin/tavimo-cli" lookup --from 수원 --to 대전 --at 08:00 2>&1 >/dev/null) || true
grep -q 'Read Data File Error' <<<"$err" || fail "the user's set was not read first: $err"
out=$(cd / && XDG_DATA_HOME=$home/elsewhere "$prefix/bin/tavimo-cli" lookup --from 수원 --to 대전 --at 08:00)
[ "$(grep -c ' : ' <<<"$out")" -eq 8 ] || fail "without a user set, not the bundled one: $out"
rm -r "$home/.local"

# The man page shows every command and every option its --help names, and the sections a user
# looks for.
if $man_pages; then
    page=$(zcat "$prefix/share/man/man1/tavimo-cli.1.gz" | sed 's/\\-/-/g; s/\\f[BRIP]//g')
    commands=$("$prefix/bin/tavimo-cli" --help | awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on { print $1 }')
    [ -n "$commands" ] || fail "tavimo-cli --help names no command"
    for command in $commands; do
        grep -q "^\.SS \"$command\"" <<<"$page" || fail "tavimo-cli(1) lacks the command $command"
        for option in $("$prefix/bin/tavimo-cli" "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
            grep -q -- "$option" <<<"$page" || fail "tavimo-cli(1) lacks $command $option"
        done
    done
    for section in SYNOPSIS COMMANDS '"EXIT STATUS"' '"RUNNING DAYS"' FILES ENVIRONMENT EXAMPLES '"SEE ALSO"'; do
        grep -q "^\.SH $section" <<<"$page" || fail "tavimo-cli(1) lacks $section"
    done
    for word in '조회하기' '(무)B' 'ABCD:금토일월' 'XDG_DATA_HOME' '-V'; do
        grep -qF -- "$word" <<<"$page" || fail "tavimo-cli(1) lacks $word"
    done
fi

if [ -e "$prefix/lib/tavimo/tavimo" ]; then
    if $man_pages; then
        [ -e "$prefix/share/man/man1/tavimo.1.gz" ] || fail "no tavimo(1)"
        gui_page=$(zcat "$prefix/share/man/man1/tavimo.1.gz")
        for section in FILES ENVIRONMENT '"RUNNING DAYS"' '"SEE ALSO"'; do
            grep -q "^\.SH $section" <<<"$gui_page" || fail "tavimo(1) lacks $section"
        done
    fi
    for png in "$prefix"/share/icons/hicolor/*/apps/org.tavimo.Tavimo.png; do
        depth=$(od -An -tu1 -j24 -N1 "$png" | tr -d ' ')
        [ "$depth" = 8 ] || fail "$png has $depth bits per channel"
    done
    metainfo=$prefix/share/metainfo/org.tavimo.Tavimo.metainfo.xml
    for binary in tavimo tavimo-cli; do
        grep -q "<binary>$binary</binary>" "$metainfo" || fail "metainfo does not provide $binary"
    done
    grep -qx 'Exec=tavimo' "$prefix/share/applications/org.tavimo.Tavimo.desktop"
    # The screenshots it lists are the ones in docs/, which the README shows too.
    shots=$(grep -o 'docs/screenshot-[a-z]*\.png' "$metainfo" | sort -u)
    [ "$(grep -c . <<<"$shots")" -ge 3 ] || fail "metainfo lists no screenshots"
    for shot in $shots; do
        [ -s "$source_dir/$shot" ] || fail "metainfo lists $shot, which is not in the tree"
        grep -qF "($shot)" "$source_dir/README.md" || fail "README does not show $shot"
    done
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli validate: $metainfo"
    fi
fi
echo "installed and used from $prefix"
