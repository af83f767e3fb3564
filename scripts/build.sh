#!/usr/bin/env bash
# Installs the dependencies, then configures and builds into build/: everything,
# or only the targets named with --target (and what they link). Other arguments
# go to the configure step.
#   scripts/build.sh [--target NAME]... [CMAKE_ARGUMENT]...
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

targets=()
configure=()
while [ $# -gt 0 ]; do
    if [ "$1" = --target ] && [ $# -ge 2 ]; then
        targets+=(--target "$2")
        shift 2
    else
        configure+=("$1")
        shift
    fi
done

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}"
cmake --build "$root/build" --parallel "$(nproc)" "${targets[@]}"
