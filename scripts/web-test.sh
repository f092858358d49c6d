#!/usr/bin/env bash
# Builds the web version and plays it in headless Chromium with touches (tests/web/play.mjs):
# menu, level 1 won by its solution, the record kept over a reload, level 12's figures.
# Installs what it needs: Debian's chromium and the web build's own needs
# (scripts/web-build.sh), and the test's npm packages into tests/web/node_modules from
# its package-lock.json. Screenshots, console logs and figures.json go to web-test-out/
# (OUT=... for another folder).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${SKIP_DEPS:-0}" != 1 ]; then
  need=()
  for p in chromium nodejs; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
  done
  command -v npm >/dev/null || need+=(npm)
  if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
    echo "Installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -qq
    "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
  fi
fi

./scripts/web-build.sh

# The browser is the system's; the package never downloads one of its own.
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)

OUT=${OUT:-web-test-out}
rm -rf "$OUT"
node tests/web/play.mjs --site build-web/site --out "$OUT"
