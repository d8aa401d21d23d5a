#!/usr/bin/env bash
# Sets up and builds the project, then starts the program with the given arguments.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
exec "$STROVIA_BUILD_DIR/app/Strovia/strovia" "$@"
