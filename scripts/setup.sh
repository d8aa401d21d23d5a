#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and builds.
# Usable as root or as a normal user with sudo. Sourced by start.sh and test.sh; also runs alone.
# Everything it prints goes to standard error, so that a caller's standard output holds only the
# program's own lines. STROVIA_BUILD_TARGET names the one target to build (start.sh: the program
# only); unset, everything is built, the tests too.
set -euo pipefail

STROVIA_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
STROVIA_BUILD_DIR="${STROVIA_BUILD_DIR:-$STROVIA_SOURCE_DIR/build}"

packages=(
  cmake g++ make pkg-config qt6-base-dev libgl-dev libspeechd-dev zlib1g-dev libsqlite3-dev
  libcurl4-openssl-dev libisoburn-dev libburn-dev libisofs-dev libcanberra-dev libxcb1-dev libqt6svg6
  libgtest-dev libgmock-dev unzip zip xorriso python3 python3-pyftpdlib xvfb xauth x11-utils openssl rsync pigz
  systemd time
)

"$STROVIA_SOURCE_DIR/scripts/install_packages.sh" "${packages[@]}"

# Configured once; later builds re-run CMake by themselves when a CMakeLists.txt changed.
if [ ! -f "$STROVIA_BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S "$STROVIA_SOURCE_DIR" -B "$STROVIA_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
build_target=()
if [ -n "${STROVIA_BUILD_TARGET:-}" ]; then
  build_target=(--target "$STROVIA_BUILD_TARGET")
fi
# CMake's own CMAKE_BUILD_PARALLEL_LEVEL limits the jobs on a shared machine.
cmake --build "$STROVIA_BUILD_DIR" "${build_target[@]}" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >&2
