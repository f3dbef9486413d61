#!/usr/bin/env bash
# The web edition's stage: builds the page (tools/web.sh) and vorel-convert, then runs the page's
# rows in headless Chromium and Firefox, from disk and from a server on 127.0.0.1 (tests/web/).
#   VOREL_WEB_BROWSERS="chromium"   runs the rows in the browsers named only
set -eu
cd "$(dirname "$0")/.."
tools/web.sh
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_GUI=ON
cmake --build build/native -j "$(nproc)" --target vorel-convert

# The browser driver, as the lockfile pins it, installed once.
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund)
fi

# The browsers' profiles, homes and downloads, the fixtures and the server's log: all in here.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TMPDIR=$work node tests/web/web_test.mjs build/web/vorel-converter.html \
  build/native/cli/vorel-convert "$work"
