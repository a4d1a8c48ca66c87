#!/usr/bin/env python3
"""Whether every hit a search counts is shown: for a mix of queries over the whole collection,
the pages the summary lists against the pages that have at least one concordance line, and the
hits the summary counts against the lines (each line is one highlighted hit of a result page).

Usage: python3 bench/visible_hits.py VARO_CLI DATA_DIR [--quick]
Prints one row per (query, options) and the totals; exit status 1 when any hit is not shown.
"""
import json
import subprocess
import sys

# Phrases, '?' and '？', '*' of two to four segments, and- and or-queries.
QUERIES = [
    "白玉", "明月", "不知", "白日依山", "人不月明", "君子 小人", "明月 清風", "春 秋",
    "明?月", "不?不", "明？月", "?山", "白??山", "一?一?", "悠悠",
    "白*山", "春*秋", "明月*清風", "山*水*雲", "人*人*人*人", "花*月", "之*之", "子*曰",
    "不 人", "天*地 日", "鶴 鷺", "山 水 雲", "干", "国", "学而", "云云", "之之",
]
# Options: variants on (the default) and off, full text, main text, annotations, or.
OPTION_SETS = [
    [],
    ["--no-variants"],
    ["--target", "1"],
    ["--target", "2"],
    ["--or"],
]


def run_batch(cli, data, options):
    command = [cli, "--data", data, "kwic", "--batch", "--scope", "all", "--width", "0", "--json"] + options
    process = subprocess.run(command, input="\n".join(QUERIES) + "\n", capture_output=True, text=True, check=True)
    return [json.loads(line) for line in process.stdout.splitlines() if line.strip()]


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 64
    cli, data = sys.argv[1], sys.argv[2]
    option_sets = OPTION_SETS[:2] if "--quick" in sys.argv else OPTION_SETS
    totals = {"pages": 0, "unshown_pages": 0, "hits": 0, "lines": 0}
    print("options\tquery\tpages\tpages without a shown hit\thits\tlines")
    for options in option_sets:
        for query, answer in zip(QUERIES, run_batch(cli, data, options)):
            if "error" in answer:
                print(f"{' '.join(options)}\t{query}\terror: {answer['error']}")
                continue
            shown_pages = {line["page"] for line in answer["lines"]}
            unshown = answer["pages"] - len(shown_pages)
            row = (answer["pages"], unshown, answer["hits"], len(answer["lines"]))
            totals["pages"] += row[0]
            totals["unshown_pages"] += row[1]
            totals["hits"] += row[2]
            totals["lines"] += row[3]
            print(f"{' '.join(options) or '-'}\t{query}\t" + "\t".join(str(v) for v in row))
    print(f"total\t\t{totals['pages']}\t{totals['unshown_pages']}\t{totals['hits']}\t{totals['lines']}")
    return 0 if totals["unshown_pages"] == 0 and totals["hits"] == totals["lines"] else 1


if __name__ == "__main__":
    sys.exit(main())
