#!/usr/bin/env bash
# The long forms of the kill-during-save loop and the soak (CI runs short forms of both
# through ctest).
#   scripts/reliability.sh kills 10000 [SEED]      SIGKILL during saves, release build
#   scripts/reliability.sh soak 300 [EXE] [SEED]   every solution and 300 blind plays on
#                                                  EXE (default: the sanitizer build's
#                                                  game, built in build-asan if missing)
# Work folders are inside the build folder, on the real file system; a fault keeps its
# folder and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-4}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

case "${1:-}" in
  kills)
    kills=${2:-10000}
    seed=${3:-$RANDOM}
    cmake -S . -B build -G Ninja >/dev/null
    cmake --build build -j "$JOBS" --target kill_during_save ricoshot
    echo "kill_during_save: $kills kills, seed $seed"
    ./build/tools/kill_during_save --kills "$kills" --seed "$seed" --dir build/kills --game build/ricoshot
    ;;
  soak)
    runs=${2:-300}
    exe=${3:-}
    seed=${4:-$RANDOM}
    cmake -S . -B build-asan -G Ninja -DRICOSHOT_SANITIZE=ON -DRICOSHOT_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build build-asan -j "$JOBS" --target soak ricoshot
    [ -n "$exe" ] || exe=build-asan/ricoshot
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    echo "soak: $runs blind plays, seed $seed, on $exe"
    ./build-asan/tools/soak --game "$exe" --random "$runs" --seed "$seed" --jobs "$JOBS" --work build-asan/soak-long
    ;;
  *)
    sed -n '2,9p' "$0"
    exit 2
    ;;
esac
