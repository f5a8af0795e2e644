#!/usr/bin/env bash
# Installs what is missing (Debian's packages only), builds and tests.
#   scripts/dev.sh test        build (debug preset) and run every test
#   scripts/dev.sh asan-ubsan  the same under AddressSanitizer + UBSan
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update </dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
}

build_and_test() {
    local preset=$1
    cmake --preset "$preset" </dev/null
    cmake --build --preset "$preset" </dev/null
    ctest --preset "$preset" </dev/null
}

case "${1:-test}" in
    test) install_missing; build_and_test debug ;;
    asan-ubsan) install_missing; build_and_test asan-ubsan ;;
    *) echo "usage: $0 [test|asan-ubsan]" >&2; exit 2 ;;
esac
