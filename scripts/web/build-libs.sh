#!/usr/bin/env bash
# Builds the libraries of the web version for WebAssembly from Debian's own source
# packages (apt-get source, from this system's mirror; nothing from anywhere else), into
# a cache outside the clone that later builds reuse:
#
#   ${XDG_CACHE_HOME:-$HOME/.cache}/ricoshot-web/<key>/prefix   include/, lib/, lib/cmake/
#
# The key covers the Emscripten version, this script and the source versions the package
# index offers, so a changed index or script builds afresh beside the old one. Prints
# the prefix as its last line. Emscripten's own "ports" are never used (they download).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
JOBS=${JOBS:-6}
# Debian's Emscripten finds its JavaScript modules there when another Node.js comes first.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Source package, then the library it yields (for the log).
PACKAGES=(libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer box2d pugixml openssl)

emver=$(emcc --version | head -1)
index=""
for p in "${PACKAGES[@]}"; do
  v=$(apt-cache showsrc "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tr '\n' ' ')
  if [ -z "$v" ]; then
    echo "build-libs: no source entry for $p (run scripts/web/enable-deb-src.sh)" >&2
    exit 1
  fi
  index+="$p $v;"
done
# nlohmann-json is header-only: the installed headers of the -dev package are used as they are.
json_ver=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
key=$(printf '%s\n%s\n%s\n' "$emver" "$index" "$json_ver" | cat - "$0" | sha256sum | cut -c1-16)

root=${XDG_CACHE_HOME:-$HOME/.cache}/ricoshot-web
top=$root/$key
prefix=$top/prefix
if [ -f "$prefix/.complete" ]; then
  echo "web libraries: cached in $prefix" >&2
  echo "$prefix"
  exit 0
fi

echo "web libraries: building into $top (about 10 minutes the first time)" >&2
rm -rf "$top"
mkdir -p "$top/src" "$top/build" "$prefix/include" "$prefix/lib"
log=$top/build.log
: >"$log"
step() { echo "  $*" >&2; }
run() { "$@" >>"$log" 2>&1 || { echo "build-libs: failed: $* (log: $log)" >&2; tail -30 "$log" >&2; exit 1; }; }

# Fetch each source package: the newest version first, then older ones the index lists
# (a mirror may list a version whose files it no longer holds).
fetch() {
  local p=$1
  local versions
  versions=$(apt-cache showsrc "$p" | sed -n 's/^Version: //p' | sort -Vr | uniq)
  for v in $versions; do
    if (cd "$top/src" && apt-get source -qq "$p=$v" >>"$log" 2>&1); then
      echo "$p $v" >>"$prefix/versions.txt"
      return 0
    fi
    step "$p $v could not be fetched, trying an older version"
  done
  echo "build-libs: could not fetch the source of $p" >&2
  exit 1
}
# The unpacked folder of a source package: its name, a dash, the upstream version.
srcdir() { find "$top/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

for p in "${PACKAGES[@]}"; do
  step "fetch $p"
  fetch "$p"
done

# Every library: static, optimised, no threads (the page runs without SharedArrayBuffer).
# SDL2_DIR points at the SDL2 built here: Emscripten's sysroot carries an SDL2 package
# file of its own that asks for the downloading port (-sUSE_SDL=2).
OPT=(-O2)
cmake_lib() {
  local name=$1 src=$2
  shift 2
  step "build $name"
  run emcmake cmake -S "$src" -B "$top/build/$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DCMAKE_C_FLAGS_RELEASE="${OPT[*]}" -DCMAKE_CXX_FLAGS_RELEASE="${OPT[*]}" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@"
  run cmake --build "$top/build/$name" -j "$JOBS"
  run cmake --install "$top/build/$name"
}

cmake_lib SDL2 "$(srcdir libsdl2)" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF

cmake_lib freetype "$(srcdir freetype)" \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

cmake_lib SDL2_ttf "$(srcdir libsdl2-ttf)" \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

# SVG through the bundled nanosvg, PNG through the bundled stb_image (and miniz to save).
image_off=()
for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI TGA TIF WEBP XCF XPM XV; do image_off+=("-DSDL2IMAGE_$f=OFF"); done
cmake_lib SDL2_image "$(srcdir libsdl2-image)" \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON "${image_off[@]}"
# Its package file asks for libpng even when stb_image reads PNG and nothing links it.
sed -i 's/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT SDL2IMAGE_BACKEND_STB AND NOT TARGET PNG::PNG)/' \
  "$prefix/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"

# The game's sounds are WAV: every other decoder stays out.
cmake_lib SDL2_mixer "$(srcdir libsdl2-mixer)" \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON

cmake_lib box2d "$(srcdir box2d)" \
  -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

cmake_lib pugixml "$(srcdir pugixml)" -DPUGIXML_BUILD_TESTS=OFF

# libcrypto only (the game uses its digests, ciphers and Base64): no assembly, threads,
# sockets, engines or loadable modules, none of which a page has.
step "build libcrypto"
ssl_src=$(srcdir openssl)
ssl_build=$top/build/openssl
rm -rf "$ssl_build"
cp -a "$ssl_src" "$ssl_build"
(
  cd "$ssl_build"
  run emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-async \
    no-sock no-afalgeng no-ui-console no-tests no-autoload-config no-cmp no-cms no-ct no-ocsp no-ts no-srp no-comp \
    --prefix="$prefix" --openssldir=/ssl "${OPT[@]}" \
    CC=emcc CXX=em++ AR=emar RANLIB=emranlib CROSS_COMPILE=
  run emmake make -j "$JOBS" build_generated
  run emmake make -j "$JOBS" libcrypto.a
)
cp "$ssl_build/libcrypto.a" "$prefix/lib/"
cp -r "$ssl_build/include/openssl" "$prefix/include/"

cp -r /usr/include/nlohmann "$prefix/include/"
mkdir -p "$prefix/share/cmake"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

# What an Emscripten link would fetch instead must never have been asked for.
ports="$(em-config CACHE 2>/dev/null)/ports"
if [ -d "$ports" ] && [ -n "$(ls -A "$ports")" ]; then
  echo "build-libs: warning: Emscripten's ports folder $ports holds downloads; nothing here uses them" >&2
fi
touch "$prefix/.complete"
# Builds that never finished are of no use to anyone.
for other in "$root"/*/; do
  [ "${other%/}" = "$top" ] || [ -f "$other/prefix/.complete" ] || rm -rf "$other"
done
echo "web libraries: done ($(du -sh "$prefix" | cut -f1))" >&2
echo "$prefix"
