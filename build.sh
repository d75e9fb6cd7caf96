#!/usr/bin/env bash
# Set-up, build, run and test in one place.
#   ./build.sh run    installs what is missing, builds, starts Lumetra
#   ./build.sh test   installs what is missing, builds, runs every test
#   ./build.sh build  installs what is missing, builds
# Options after the command:
#   --sanitize=thread   ThreadSanitizer build in build-tsan/
#   --sanitize=address  AddressSanitizer + UBSan build in build-asan/
#   --threaded          test: only the engine, output, trigger and scripting tests
# Anything else after the command goes to the program (run) or ctest (test).
set -euo pipefail
cd "$(dirname "$0")"

cmd=${1:-test}
shift || true
SANITIZE=""
THREADED=0
ARGS=()
for arg in "$@"; do
    case "$arg" in
        --sanitize=*) SANITIZE=${arg#--sanitize=} ;;
        --threaded) THREADED=1 ;;
        *) ARGS+=("$arg") ;;
    esac
done

case "$SANITIZE" in
    "") DEFAULT_DIR=build ;;
    thread) DEFAULT_DIR=build-tsan ;;
    address) DEFAULT_DIR=build-asan ;;
    *) echo "usage: --sanitize=thread or --sanitize=address" >&2; exit 2 ;;
esac
BUILD_DIR=${LUMETRA_BUILD_DIR:-$DEFAULT_DIR}
JOBS=${LUMETRA_JOBS:-$(nproc)}

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source juce-tools
    libsqlite3-dev sqlite3 libpython3-dev python3 swig qlcplus-data
    libboost-dev libboost-system-dev libftdi1-dev
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev libcurl4-openssl-dev libasound2-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxtst-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libxcomposite-dev libgl-dev libgtk-3-dev
    libgtest-dev googletest
    xvfb xauth x11-utils imagemagick openbox xdotool
    rst2pdf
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
        cmake -S . -B "$BUILD_DIR" -G Ninja -DLUMETRA_SANITIZE="$SANITIZE"
    fi
    # The threaded tests all live in the services' test program.
    local targets=()
    [ "$cmd" = test ] && [ "$THREADED" -eq 1 ] && targets=(--target LumetraServiceTests)
    cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"
}

# Runs a command with a display: the real one when there is one, Xvfb otherwise.
with_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1600x1000x24" "$@"
    fi
}

# The sanitizers' run-time settings; a report fails the test that made it.
# Each suppression file lists, with a reason per entry, reports proven to come
# from the framework or a system library.
sanitizer_environment() {
    local supp="$PWD/tools/sanitizers"
    case "$SANITIZE" in
        thread)
            export TSAN_OPTIONS="suppressions=$supp/tsan.supp second_deadlock_stack=1 history_size=4 exitcode=66"
            ;;
        address)
            # Full allocation stacks: Xlib and the interpreter library are built
            # without frame pointers, and a leak suppression matches stack frames.
            export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=0:abort_on_error=0:fast_unwind_on_malloc=0"
            export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
            export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:print_stacktrace=1:halt_on_error=1"
            ;;
    esac
}

# A newcomer (no "lastShow" in the settings yet) starts with a copy of the demo show.
offer_demo_show() {
    local settings="$HOME/.config/Lumetra/Lumetra.settings"
    local demo="$HOME/Lumetra/Demo.lsf"
    python3 - "$settings" "$demo" "$BUILD_DIR/bin/Demo.lsf" <<'PYTHON'
import os, shutil, sys
import xml.etree.ElementTree as ET
settings, demo, shipped = sys.argv[1:4]
root = ET.parse(settings).getroot() if os.path.isfile(settings) else ET.Element("PROPERTIES")
values = [v for v in root.findall("VALUE") if v.get("name") == "lastShow"]
if values and values[0].get("val"):
    sys.exit(0)
os.makedirs(os.path.dirname(demo), exist_ok=True)
if not os.path.isfile(demo):
    shutil.copyfile(shipped, demo)
if values:
    values[0].set("val", demo)
else:
    ET.SubElement(root, "VALUE", name="lastShow", val=demo)
os.makedirs(os.path.dirname(settings), exist_ok=True)
ET.ElementTree(root).write(settings, encoding="UTF-8", xml_declaration=True)
print("Opening the demo show " + demo)
PYTHON
}

install_missing
configure_and_build
sanitizer_environment

case "$cmd" in
    build)
        ;;
    run)
        offer_demo_show
        with_display "$BUILD_DIR/bin/Lumetra" "${ARGS[@]}"
        ;;
    test)
        # Tests run with their own HOME (set by the test main) and talk to 127.0.0.1 only.
        if [ "$THREADED" -eq 1 ]; then
            ARGS+=(-R "$(cat "$BUILD_DIR/threaded-tests.regex")")
        fi
        cd "$BUILD_DIR"
        with_display ctest --output-on-failure -j "$JOBS" "${ARGS[@]}"
        ;;
    *)
        echo "usage: $0 [run|test|build]" >&2
        exit 2
        ;;
esac
