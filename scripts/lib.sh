# Shared by the scripts: install what is missing, configure once, build incrementally.
# shellcheck shell=bash

TAVIMO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TAVIMO_JOBS=${TAVIMO_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Debian packages the build, the tests and the application need.
TAVIMO_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev
                 libbenchmark-dev fonts-nanum xvfb xauth help2man bash-completion dpkg-dev
                 libzip-dev libcsv-dev lintian appstream)

tavimo_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages of TAVIMO_PACKAGES plus any given, where they are missing.
tavimo_install() {
    local missing=() p
    for p in "${TAVIMO_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    tavimo_as_root apt-get update -qq
    tavimo_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# tavimo_build DIR [cmake options...]: configures DIR on first use, then builds it.
tavimo_build() {
    local dir=$1
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$TAVIMO_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    fi
    cmake --build "$dir" -j "$TAVIMO_JOBS"
}

# tavimo_preset NAME: configures the preset's folder on first use, builds it, runs its tests.
tavimo_preset() {
    local name=$1
    if [ ! -f "$TAVIMO_ROOT/build-$name/CMakeCache.txt" ]; then
        cmake --preset "$name" >/dev/null
    fi
    cmake --build --preset "$name" -j "$TAVIMO_JOBS"
    ctest --preset "$name" -j "$TAVIMO_JOBS"
}
