#!/usr/bin/env bash
# Installs the dependencies, builds the program and what it runs with, and runs
# it against the local dealer server (tools/dealersim), in a home of its own
# under build/demo/. The tests and benchmarks are left to scripts/test.sh.
# The arguments go to the program; the exit code is the program's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: Stallwick is a desktop program and needs a graphical session (DISPLAY is not set)." >&2
    exit 1
fi

# shellcheck source=scripts/demo.sh
source "$root/scripts/demo.sh"
demo="$root/build/demo"
# One demo at a time: its server keeps what is done in it under build/demo/.
demo_lock "$demo"

# The program, the settings writer of the demo home, and the virtual card
# for trying the smart-card window with pcscd's vpcd reader.
"$root/scripts/build.sh" --target stallwick --target demosettings --target acos3sim

trap demo_stop_server EXIT
demo_start_server "$root" "$demo"
demo_prepare_home "$root" "$demo"
demo_print_credentials "$demo"

status=0
"$root/build/bin/stallwick" "$@" {DEMO_SERVER_STDIN}>&- {DEMO_LOCK}>&- || status=$?
exit "$status"
