#!/usr/bin/env bash
# Sets up and builds the program (not the tests), then starts it with the given arguments. The
# set-up and the build write to standard error only, so a scheduler can read the program's lines.
set -euo pipefail
STROVIA_BUILD_TARGET=strovia
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
exec "$STROVIA_BUILD_DIR/app/Strovia/strovia" "$@"
