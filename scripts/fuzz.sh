#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one, seeded from the shipped assets.
#   scripts/fuzz.sh                    each target for 60 s
#   scripts/fuzz.sh --seconds 3600     each target for an hour
#   scripts/fuzz.sh --runs 2000        each target for 2000 inputs (the CI's short form)
#   scripts/fuzz.sh --runs 2000 scene_fuzz solution_fuzz
#   scripts/fuzz.sh --seconds 3600 --keep-going   past crashes, collecting each one
# Without clang it says so and exits 0. A crash leaves its input in
# build-fuzz/artifacts/<target>/ and makes the script fail. New inputs that reach new code
# collect in build-fuzz/corpus/<target>/, so a later run starts where this one ended.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=60)
mode=()
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --keep-going) mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1); shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(record_fuzz scene_fuzz language_fuzz solution_fuzz)

CXX_CLANG=$(command -v clang++-14 || command -v clang++ || true)
CC_CLANG=$(command -v clang-14 || command -v clang || true)
if [ -z "$CXX_CLANG" ] || [ -z "$CC_CLANG" ]; then
  echo "fuzz: no clang found; the fuzz targets are not built"
  exit 0
fi

BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-$(nproc)}
CC="$CC_CLANG" CXX="$CXX_CLANG" cmake -S . -B "$BUILD_DIR" -G Ninja -DRICOSHOT_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${targets[@]}"

seeds() {
  case "$1" in
    record_fuzz) echo fuzz/seeds/record ;;
    scene_fuzz) echo assets/scenes assets/templates "$BUILD_DIR/seeds/levels" ;;
    language_fuzz) echo assets/lang ;;
    solution_fuzz) echo assets/levels/solutions ;;
  esac
}
# The level contents without the catalogue (a different format, read elsewhere).
mkdir -p "$BUILD_DIR/seeds/levels"
cp assets/levels/level*.json "$BUILD_DIR/seeds/levels/"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
failed=0
for t in "${targets[@]}"; do
  corpus="$BUILD_DIR/corpus/$t"
  artifacts="$BUILD_DIR/artifacts/$t/"
  mkdir -p "$corpus" "$artifacts"
  log="$BUILD_DIR/$t.log"
  before=$(find "$artifacts" -type f | wc -l)
  # shellcheck disable=SC2046
  if "$BUILD_DIR/fuzz/$t" "${limit[@]}" "${mode[@]}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" $(seeds "$t") >"$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' ||
         grep -o '^#[0-9]*:' "$log" | tail -1 | tr -d '#:' || echo "?")
  crashes=$(( $(find "$artifacts" -type f | wc -l) - before ))
  [ "$crashes" -eq 0 ] || { status="FAILED ($crashes new inputs in $artifacts)"; failed=1; }
  secs=$(grep -o 'stat::slowest_unit_time_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
  echo "fuzz: $t: $status, $runs inputs, $cov, slowest input ${secs} s, corpus $(ls "$corpus" | wc -l) files"
  [ "$status" = ok ] || grep -m1 -A12 -E 'runtime error|ERROR: (Address|libFuzzer)' "$log" || tail -20 "$log"
done
exit $failed
