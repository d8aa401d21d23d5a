#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (in build-fuzz/, under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60) on its committed corpus,
# fuzz/<folder>/corpus/<name>/. New inputs the fuzzer finds go to a scratch folder, so the committed
# corpus stays as it is; a crash stops the script with the fuzzer's report and the input it saved.
# A target that writes into HOME stops it too.
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${STROVIA_FUZZ_BUILD_DIR:-$source_dir/build-fuzz}"
seconds="${1:-60}"

"$source_dir/scripts/install_packages.sh" clang libclang-rt-14-dev
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTROVIA_BUILD_TESTS=OFF -DSTROVIA_BUILD_FUZZERS=ON >&2
fi
cmake --build "$build_dir" --target strovia_fuzzers --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >&2

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# A fuzz target writes nothing outside its scratch folder (fuzz/fuzz_scratch.h): each runs with its
# temporary folder in ours and HOME on an empty folder that must stay empty.
mkdir -p "$scratch/tmp" "$scratch/home"
for source in "$source_dir"/fuzz/*/*_fuzzer.cpp; do
  name="$(basename "$source" .cpp)"
  corpus="$(dirname "$source")/corpus/${name%_fuzzer}"
  mkdir -p "$scratch/$name"
  echo "Fuzzing $name for $seconds s on $corpus" >&2
  (cd "$scratch" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u STROVIA_HOME \
    HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    "$build_dir/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 "$scratch/$name" "$corpus")
  if [ -n "$(find "$scratch/home" -mindepth 1 -print -quit)" ]; then
    echo "$name wrote into HOME:" >&2
    find "$scratch/home" -mindepth 1 >&2
    exit 1
  fi
done
