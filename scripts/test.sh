#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
# The arguments go to the configure step; the exit code is ctest's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" "$@"
export QT_QPA_PLATFORM=offscreen
cd "$root/build"
exec ctest --output-on-failure --parallel "$(nproc)" --timeout 600
