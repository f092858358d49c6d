#!/usr/bin/env bash
# Builds the game and starts it. Installs what it needs first. Extra arguments go to
# the game (see ./build/ricoshot --help).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_DEPS:-0}" = 1 ] || ./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target ricoshot -j "$(nproc)"
exec ./build/ricoshot "$@"
