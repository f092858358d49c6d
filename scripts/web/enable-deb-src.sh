#!/usr/bin/env bash
# Adds source entries (deb-src) for the suites this system already installs from, so
# `apt-get source` can fetch the libraries the web build compiles itself. Only the
# system's own mirrors are used; nothing else is added. Does nothing when they exist.
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
target=/etc/apt/sources.list.d/ricoshot-deb-src.sources

has_src() {
  grep -rqsE '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null && return 0
  grep -rqsE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources 2>/dev/null
}
if has_src; then exit 0; fi

entries=""
# deb822 files: each stanza of Types: deb becomes a deb-src stanza, the rest unchanged.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  entries+=$(awk 'BEGIN { RS=""; ORS="\n\n" }
    /(^|\n)Types:([^\n]* )?deb( |\n|$)/ && /debian/ {
      sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f")
  entries+=$'\n'
done
# One-line files.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  entries+=$(sed -nE 's/^[[:space:]]*deb[[:space:]]+(.*debian.*)$/Types: deb-src\nURIs: \1\n/p' "$f" |
    awk '/^URIs:/ { n=split($0, a, " "); printf "URIs: %s\nSuites: %s\nComponents:", a[2], a[3];
                      for (i = 4; i <= n; i++) printf " %s", a[i]; printf "\n\n"; next } { print }')
  entries+=$'\n'
done
if [ -z "${entries//[[:space:]]/}" ]; then
  echo "enable-deb-src: found no Debian entries in /etc/apt to copy as deb-src" >&2
  exit 1
fi
echo "Adding deb-src entries to $target"
printf '# Source entries for the suites of this system (added by ricoshot scripts/web).\n%s' "$entries" |
  "${SUDO[@]}" tee "$target" >/dev/null
"${SUDO[@]}" apt-get update -qq
