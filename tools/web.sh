#!/usr/bin/env bash
# Builds the web edition, build/web/vorel-converter.html: one file holding the page, its worker
# and the core compiled to WebAssembly, that works opened from disk or from any web server.
set -eu
cd "$(dirname "$0")/.."
tools/setup.sh web

# Debian's Emscripten runs its JavaScript tools on node, which does not look for modules where
# Debian keeps them (its acorn optimizer fails without this).
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_GUI=OFF \
  -DVOREL_BUILD_TESTS=OFF
cmake --build build/web -j "$(nproc)" --target vorel-web
node tools/web-page.mjs build/web build/web/vorel-converter.html
echo "Built build/web/vorel-converter.html ($(wc -c <build/web/vorel-converter.html) bytes)"
