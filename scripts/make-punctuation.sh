#!/usr/bin/env bash
# Regenerates text/punctuation.inc, the punctuation that collections built by varo-build leave
# out of their indexes, from Debian's unicode-data.
# Usage: make-punctuation.sh [UnicodeData.txt] [output]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh unihan
node tools/unihan/make-punctuation.js "$@"
