#!/usr/bin/env bash
# Set-up, build, run and test in one place.
#   ./build.sh run    installs what is missing, builds, starts Lumetra
#   ./build.sh test   installs what is missing, builds, runs every test
#   ./build.sh build  installs what is missing, builds
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${LUMETRA_BUILD_DIR:-build}
JOBS=${LUMETRA_JOBS:-$(nproc)}

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source juce-tools
    libsqlite3-dev sqlite3 libpython3-dev python3 swig qlcplus-data
    libboost-dev libboost-system-dev libftdi1-dev
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev libcurl4-openssl-dev libasound2-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libxcomposite-dev libgl-dev libgtk-3-dev
    libgtest-dev googletest
    xvfb xauth x11-utils imagemagick
)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S . -B "$BUILD_DIR" -G Ninja
    fi
    cmake --build "$BUILD_DIR" -j "$JOBS"
}

# Runs a command with a display: the real one when there is one, Xvfb otherwise.
with_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1600x1000x24" "$@"
    fi
}

cmd=${1:-test}
install_missing
configure_and_build

case "$cmd" in
    build)
        ;;
    run)
        shift || true
        with_display "$BUILD_DIR/bin/Lumetra" "$@"
        ;;
    test)
        shift || true
        # Tests run with their own HOME (set by the test main) and talk to 127.0.0.1 only.
        cd "$BUILD_DIR"
        with_display ctest --output-on-failure -j "$JOBS" "$@"
        ;;
    *)
        echo "usage: $0 [run|test|build]" >&2
        exit 2
        ;;
esac
