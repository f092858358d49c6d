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
  ./scripts/web/need-packages.sh chromium
  command -v node >/dev/null || ./scripts/web/need-packages.sh nodejs
  command -v npm >/dev/null || ./scripts/web/need-packages.sh npm
fi

./scripts/web-build.sh

# The browser is the system's; the package never downloads one of its own.
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)

OUT=${OUT:-web-test-out}
rm -rf "$OUT"
node tests/web/play.mjs --site build-web/site --out "$OUT"
