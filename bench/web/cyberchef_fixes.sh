# What CyberChef's own postinstall does (its Gruntfile's fixCryptoApiImports, fixSnackbarMarkup and
# fixJimpModule), which it runs through grunt, a tool it does not install: without them its node
# API does not load (run.sh installs with --ignore-scripts, then runs this). Its node API also imports terser, which it lists only for its own build; the
# bench's package.json brings it.
set -eu
find node_modules/crypto-api/src/ -type f -print0 |
  xargs -0 sed -i -e '/\.mjs/!s/\(from "\.[^"]*\)";/\1.mjs";/g'
sed -i 's/<div id=snackbar-container\/>/<div id=snackbar-container>/g' node_modules/snackbarjs/src/snackbar.js
grep -q '"type": "module"' node_modules/jimp/package.json ||
  sed -i 's/"es\/index.js",/"es\/index.js" ,\n  "type": "module",/' node_modules/jimp/package.json
