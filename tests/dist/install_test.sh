#!/usr/bin/env bash
# install_test.sh BUILD_DIR: installs the build into a temporary prefix and uses it as a user
# would: a look-up from another folder through the bin/ link, the man pages against --help,
# the icons, the metainfo and the completion where bash-completion looks.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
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

# import-gtfs runs the program installed beside tavimo-cli; only that one loads the zip library.
feed=$(cd "$(dirname "$0")/../../data/sample-gtfs" && pwd)
(cd / && "$prefix/bin/tavimo-cli" import-gtfs "$feed" --out "$prefix/imported" 2>/dev/null) ||
    fail "import-gtfs through the installed link failed"
[ -e "$prefix/imported/UpData_00.txt" ] || fail "import-gtfs wrote no set"
status=0
(cd / && "$prefix/bin/tavimo-cli" import-gtfs "$feed" 2>/dev/null) || status=$?
[ "$status" -eq 2 ] || fail "import-gtfs without --out exits with $status, not 2"
rm -rf "$prefix/imported"
if command -v readelf >/dev/null; then
    needed=$(readelf -d "$prefix/lib/tavimo/tavimo-cli" | grep NEEDED || true)
    if grep -Eq 'libzip|libcsv|libcrypto' <<<"$needed"; then
        fail "tavimo-cli loads a library only the import needs: $needed"
    fi
fi

# The man page shows every option --help names.
if $man_pages; then
    page=$(zcat "$prefix/share/man/man1/tavimo-cli.1.gz" | sed 's/\\-/-/g; s/\\f[BRIP]//g')
    for option in $("$prefix/bin/tavimo-cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option" <<<"$page" || fail "tavimo-cli(1) lacks $option"
    done
    grep -q '조회하기' <<<"$page" || fail "tavimo-cli(1) lost its Hangul"
fi

if [ -e "$prefix/lib/tavimo/tavimo" ]; then
    $man_pages && { [ -e "$prefix/share/man/man1/tavimo.1.gz" ] || fail "no tavimo(1)"; }
    for png in "$prefix"/share/icons/hicolor/*/apps/org.tavimo.Tavimo.png; do
        depth=$(od -An -tu1 -j24 -N1 "$png" | tr -d ' ')
        [ "$depth" = 8 ] || fail "$png has $depth bits per channel"
    done
    metainfo=$prefix/share/metainfo/org.tavimo.Tavimo.metainfo.xml
    for binary in tavimo tavimo-cli; do
        grep -q "<binary>$binary</binary>" "$metainfo" || fail "metainfo does not provide $binary"
    done
    grep -qx 'Exec=tavimo' "$prefix/share/applications/org.tavimo.Tavimo.desktop"
fi
echo "installed and used from $prefix"
