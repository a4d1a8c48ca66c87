#!/usr/bin/env python3
"""Result pages of two varo-cli programs compared byte for byte on one collection: for a mix of
queries and options, up to PAGES result pages each are rendered by both. A page whose documents
differ is explained when the older program's page did not show the hits the search counts (its
concordance lines for the page, which are read back from its render, differ in number from the
page's count); every other difference is listed.

Usage: python3 bench/render_identity.py OLD_VARO_CLI NEW_VARO_CLI DATA_DIR [PAGES]
Exit status 1 when a difference is left unexplained.
"""
import json
import subprocess
import sys

QUERIES = ["白玉", "明月", "不知", "君子 小人", "明月 清風", "明?月", "不?不", "明？月", "白??山", "一?一?",
           "悠悠", "白*山", "春*秋", "明月*清風", "山*水*雲", "干", "国", "学而", "云云", "天*地 日", "花*月"]
OPTIONS = [([], []), (["--no-variants"], []), (["--target", "1"], ["--target", "1"]),
           (["--target", "2"], ["--target", "2"]), (["--or"], [])]


def run(cli, data, *args, text=True):
    return subprocess.run([cli, "--data", data, *args], capture_output=True, text=text, check=True).stdout


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 64
    old, new, data = sys.argv[1:4]
    limit = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    same = explained = 0
    unexplained = []
    for search_options, render_options in OPTIONS:
        variants = [] if "--no-variants" in search_options else ["--variants"]
        for query in QUERIES:
            answer = json.loads(run(old, data, "kwic", "--scope", "all", "--width", "0", "--json", *search_options, query))
            lines_per_page = {}
            for line in answer["lines"]:
                lines_per_page[line["page"]] = lines_per_page.get(line["page"], 0) + 1
            listed = json.loads(run(new, data, "search", "--scope", "all", "--json", *search_options, query))
            shown_query = json.loads(run(new, data, "hits", "--json", *([o for o in search_options if o == "--or"]),
                                         *(["--no-variants"] if "--no-variants" in search_options else []),
                                         query))["query"]
            for result in listed["results"][:limit]:
                page = str(result["page"])
                args = ["render", "--page", page, *render_options, *variants, shown_query]
                if run(old, data, *args, text=False) == run(new, data, *args, text=False):
                    same += 1
                elif lines_per_page.get(result["page"], 0) != result["hits"]:
                    explained += 1
                else:
                    unexplained.append((search_options, query, page))
    print(f"identical {same}, differing where the old page did not show its count {explained}, "
          f"otherwise differing {len(unexplained)}")
    for case in unexplained:
        print("  ", *case)
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
