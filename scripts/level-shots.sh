#!/usr/bin/env bash
# Pictures of every catalogue level, drawn offscreen as a 1280x720 screen shows them:
#   levelNN_start.png  half a second into the level, before any shot
#   levelNN_end.png    its solution (assets/levels/solutions/levelNN.json) played to the
#                      result screen; skipped for a level without a solution file
# Usage: scripts/level-shots.sh OUTDIR [RICOSHOT]
#   RICOSHOT: the executable (default: $RICOSHOT, else build/ricoshot)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: scripts/level-shots.sh OUTDIR [RICOSHOT]}"
exe="${2:-${RICOSHOT:-$root/build/ricoshot}}"
assets="${RICOSHOT_ASSETS:-$root/assets}"
catalogue="$assets/levels/catalogue.json"

if [ ! -x "$exe" ]; then
  echo "level-shots: no executable at $exe (build it, or pass its path)" >&2
  exit 2
fi
if [ ! -f "$catalogue" ]; then
  echo "level-shots: no level catalogue at $catalogue" >&2
  exit 2
fi
# Every level entry names its content once.
count=$(grep -o '"sceneTemplate"' "$catalogue" | wc -l)
if [ "$count" -eq 0 ]; then
  echo "level-shots: $catalogue lists no levels" >&2
  exit 2
fi
mkdir -p "$out"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

failed=0
for ((n = 1; n <= count; n++)); do
  nn=$(printf '%02d' "$n")
  if ! "$exe" --headless --level "$n" --frames 30 --screenshot "$out/level${nn}_start.png" >/dev/null; then
    echo "level $n: no start picture" >&2
    failed=1
  fi
  solution="$assets/levels/solutions/level${nn}.json"
  if [ ! -f "$solution" ]; then
    echo "level $n: start only (no solution file $solution)"
    continue
  fi
  if result=$("$exe" --headless --level "$n" --solution "$solution" --screenshot "$out/level${nn}_end.png"); then
    echo "level $n: $result"
  else
    echo "level $n: no end picture" >&2
    failed=1
  fi
done
echo "pictures in $out"
exit "$failed"
