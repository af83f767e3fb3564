#!/usr/bin/env bash
# Installs the dependencies, builds everything and starts the main program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
program="$root/build/bin/stallwick"
if [ ! -x "$program" ]; then
    echo "The main program stallwick is not built yet: so far the build holds only its libraries and tests."
    exit 1
fi
exec "$program" "$@"
