#!/usr/bin/env bash
# Installs what is missing (Debian's packages only), builds and tests or runs.
#   scripts/dev.sh test        build (debug preset) and run every test
#   scripts/dev.sh asan-ubsan  the same under AddressSanitizer + UBSan
#   scripts/dev.sh run         build q7n-classic (release preset, no tests or
#                              benchmarks) and start it
# Q7N_WERROR=ON in the environment turns our own warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev clang-format desktop-file-utils libglib2.0-bin
          qt6-base-dev qt6-multimedia-dev qt6-speech-dev qt6-declarative-dev
          libxcb1-dev libxcb-damage0-dev libxcb-xtest0-dev pkg-config fonts-dejavu-core xvfb xauth xdotool
          x11-xserver-utils dbus-daemon at-spi2-core python3-gi python3-pyatspi)
run_packages=(qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update </dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
}

# configure_and_build PRESET [TARGET]: every target unless one is named.
configure_and_build() {
    local preset=$1
    shift
    local target=()
    [ $# -eq 0 ] || target=(--target "$1")
    cmake --preset "$preset" -DQ7N_WERROR="${Q7N_WERROR:-OFF}" </dev/null
    cmake --build --preset "$preset" "${target[@]}" </dev/null
}

case "${1:-test}" in
    deps) install_missing "${packages[@]}" ;;
    test) install_missing "${packages[@]}"; configure_and_build debug; ctest --preset debug </dev/null ;;
    asan-ubsan) install_missing "${packages[@]}"; configure_and_build asan-ubsan; ctest --preset asan-ubsan </dev/null ;;
    run)
        install_missing "${packages[@]}" "${run_packages[@]}"
        # The application and what it needs (its pictures and sounds among
        # them), so a first run does not wait for the tests and benchmarks.
        configure_and_build release q7n-classic
        exec build/release/q7n-classic
        ;;
    *) echo "usage: $0 [test|asan-ubsan|run|deps]" >&2; exit 2 ;;
esac
