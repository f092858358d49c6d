#!/usr/bin/env bash
# Builds the web version into build-web/site (index.html, .js, .wasm, .data). Installs
# what it needs first: Emscripten and the build tools from Debian, the source entries of
# this system's mirror, then the libraries from their Debian sources (once, into a cache
# outside the clone; see scripts/web/build-libs.sh). docs/web.md says how it fits.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${SKIP_DEPS:-0}" != 1 ]; then
  ./scripts/web/need-packages.sh emscripten cmake ninja-build dpkg-dev nlohmann-json3-dev python3
  ./scripts/web/enable-deb-src.sh
fi

# Debian's Emscripten finds its JavaScript modules there when another Node.js comes first.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
JOBS=${JOBS:-6}
prefix=$(JOBS=$JOBS ./scripts/web/build-libs.sh | tail -1)

BUILD_DIR=${BUILD_DIR:-build-web}
# Libraries built anew (a new cache key) leave the old paths in CMake's cache: start it again.
if [ -f "$BUILD_DIR/CMakeCache.txt" ] && [ "$(cat "$BUILD_DIR/.web-libraries" 2>/dev/null)" != "$prefix" ]; then
  rm -rf "$BUILD_DIR/CMakeCache.txt" "$BUILD_DIR/CMakeFiles"
fi
mkdir -p "$BUILD_DIR"
echo "$prefix" >"$BUILD_DIR/.web-libraries"
emcmake cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DOPENSSL_ROOT_DIR="$prefix" -DOPENSSL_USE_STATIC_LIBS=ON \
  -DRICOSHOT_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --target ricoshot -j "$JOBS"
echo "web version: $PWD/$BUILD_DIR/site"
