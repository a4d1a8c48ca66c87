#!/usr/bin/env bash
# Regenerates the vertical layout's character tables (panel/verticaltables.cpp) and the
# line-break test cases (tests/panel/linebreakcases.h) from Debian's unicode-data.
# Usage: make-vertical-tables.sh [unicode-data folder]
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -eq 0 ]]; then
  bash scripts/install-deps.sh unicode
fi
node tools/unicode/make-vertical-tables.js "${1:-/usr/share/unicode}" .
clang-format -i panel/verticaltables.cpp tests/panel/linebreakcases.h
