#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and builds.
# Usable as root or as a normal user with sudo. Sourced by start.sh and test.sh; also runs alone.
set -euo pipefail

STROVIA_SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
STROVIA_BUILD_DIR="${STROVIA_BUILD_DIR:-$STROVIA_SOURCE_DIR/build}"

packages=(
  cmake g++ make pkg-config qt6-base-dev libgl-dev libspeechd-dev zlib1g-dev libsqlite3-dev
  libcurl4-openssl-dev libisoburn-dev libburn-dev libisofs-dev libcanberra-dev
  libgtest-dev libgmock-dev unzip zip xorriso python3 python3-pyftpdlib xvfb xauth x11-utils openssl rsync
)

missing=()
for p in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)"
  if [ "$status" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  # sudo resets the environment, so the non-interactive front end is passed through env.
  as_root=(env DEBIAN_FRONTEND=noninteractive)
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    as_root=(sudo "${as_root[@]}")
  fi
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$STROVIA_SOURCE_DIR" -B "$STROVIA_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# CMake's own CMAKE_BUILD_PARALLEL_LEVEL limits the jobs on a shared machine.
cmake --build "$STROVIA_BUILD_DIR" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
