#!/usr/bin/env bash
# Builds the web version and serves it on this machine's network:
#   ./scripts/web-serve.sh [PORT]        (default 8080)
# Open http://localhost:PORT/ here, or http://<this machine's address>:PORT/ on a phone
# on the same network (the addresses are printed below).
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=${1:-8080}
./scripts/web-build.sh
exec python3 scripts/web/serve.py --dir build-web/site --host 0.0.0.0 --port "$PORT"
