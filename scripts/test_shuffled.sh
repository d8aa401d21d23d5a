#!/usr/bin/env bash
# Runs each test program of the build once whole, its tests in a shuffled order, so that a test
# that passes only in a process of its own (ctest starts one process per test) or only after
# another one is found. The seed is printed for each program (SEED fixes it: the same seed gives the
# same order again); a failing program fails the script once every program has run. Each program's
# wall time is printed.
set -uo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${STROVIA_BUILD_DIR:-$source_dir/build}"

failed=()
for program in "$build_dir"/tests/tests_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name="$(basename "$program")"
  seed="${SEED:-$((RANDOM % 99999 + 1))}"
  start=$SECONDS
  echo "shuffled: $name with --gtest_random_seed=$seed" >&2
  # The Qt test programs draw their windows off screen, as ctest runs them.
  if ! QT_QPA_PLATFORM=offscreen "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >&2; then
    failed+=("$name (seed $seed)")
  fi
  echo "shuffled: $name took $((SECONDS - start)) s" >&2
done
if [ ${#failed[@]} -gt 0 ]; then
  printf 'shuffled: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
