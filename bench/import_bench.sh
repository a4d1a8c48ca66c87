#!/usr/bin/env bash
# Measures varo-build on published corpora as they come: the Kanripo titles of a folder of
# repositories and the Tang and Song poems of the Debian package fortunes-zh as plain-text files.
# For each: build time and peak memory, pages and volumes, the catalogue tree, and 20 queries
# whose pages and hits varo-cli finds beside an independent count over the source files
# (bench/import_count.py). Prints a Markdown report.
# Usage: bench/import_bench.sh [KANRIPO_FOLDER]   (default ../shared/corpora/kanripo)
#   VARO_BUILD_DIR  build folder (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

kanripo=${1:-../shared/corpora/kanripo}
bin=${VARO_BUILD_DIR:-build}/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fortunes-zh as title files: terminal colour codes out, '%' lines (between poems) blank.
mkdir -p "$work/poems"
for f in tang300 song100; do
  sed -e 's/\x1b\[[0-9;]*m//g' -e 's/^%$//' "/usr/share/games/fortunes/$f" > "$work/poems/$f.txt"
done

kanripo_queries=(君子 學而時習之 "時習之，不亦說乎" 不亦 子曰 乾 元亨 利貞 无咎 龍 見龍在田 "君子*小人" "子?曰"
                 孝弟 仁 天下 大人 "吉 凶" "學 習" 之)
poem_queries=(明月 春风 白云 千里 故乡 "明月*故乡" 不知 人生 江南 "春?秋" 一 作者 李白 杜甫 黄河 长安 青山 何处
              天涯 "落花 流水")

report() {  # NAME SOURCE FORMAT COUNT_ARGS... -- QUERIES...
  local name=$1 source=$2 format=$3
  shift 3
  local count_args=()
  while [ "$1" != -- ]; do count_args+=("$1"); shift; done
  shift
  local out="$work/$format"
  echo "## $name"
  echo
  echo '```'
  /usr/bin/time -f 'wall %e s, user %U s, peak memory %M KiB' \
    "$bin/varo-build" --quiet --format "$format" --variants sample/yitizi.txt "$source" "$out" 2>&1
  "$bin/varo-build" --format "$format" --variants sample/yitizi.txt "$source" "$out" |
    grep -E '^  (categories|titles|volumes|pages|characters) '
  "$bin/varo-cli" --data "$out" catalogue 2>/dev/null
  echo '```'
  echo
  echo "| query | varo-cli pages | varo-cli hits | count pages | count hits |"
  echo "|---|--:|--:|--:|--:|"
  python3 bench/import_count.py "${count_args[@]}" "$@" 2>/dev/null |
    while IFS=$'\t' read -r query pages hits; do
      read -r varoPages varoHits < <("$bin/varo-cli" --data "$out" search --json --scope all --no-variants "$query" |
        python3 -c 'import json,sys; d=json.load(sys.stdin); print(d["pages"], d["hits"])')
      mark=$([ "$varoPages $varoHits" = "$pages $hits" ] && echo "" || echo " **differs**")
      echo "| $query | $varoPages | $varoHits | $pages | $hits$mark |"
    done
  echo
}

report "Kanripo: $kanripo" "$kanripo" kanripo kanripo "$kanripo" -- "${kanripo_queries[@]}"
report "Plain text: fortunes-zh tang300 and song100" "$work/poems" text text "$work/poems" 400 -- "${poem_queries[@]}"
