#!/usr/bin/env python3
"""Lines of well-known poems searched as a scholar types them: without punctuation, with the
poem's own punctuation and with other punctuation. In a collection built by varo-build (which
leaves punctuation out of its indexes) all three must find the same pages and hits, and equal an
independent count over the source texts with punctuation removed (headings and author lines
stand apart, as the walls keep them; the search runs without the variant option, so the count is
of the characters as typed).

Usage: python3 bench/punctuation_check.py VARO_CLI DATA_DIR SOURCE_DIR
Exit status 1 when any count differs.
"""
import json
import os
import re
import subprocess
import sys
import unicodedata

LINES = [
    "白日依山盡，黃河入海流", "欲窮千里目，更上一層樓", "床前明月光，疑是地上霜", "舉頭望明月，低頭思故鄉",
    "春眠不覺曉，處處聞啼鳥", "夜來風雨聲，花落知多少", "國破山河在，城春草木深", "感時花濺淚，恨別鳥驚心",
    "千山鳥飛絕，萬徑人蹤滅", "孤舟蓑笠翁，獨釣寒江雪", "紅豆生南國，春來發幾枝", "海內存知己，天涯若比鄰",
    "慈母手中線，遊子身上衣", "誰言寸草心，報得三春暉", "兩岸猿聲啼不住，輕舟已過萬重山",
    "少小離家老大回，鄉音無改鬢毛衰", "葡萄美酒夜光杯，欲飲琵琶馬上催", "朝辭白帝彩雲間，千里江陵一日還",
    "空山不見人，但聞人語響", "獨在異鄉為異客，每逢佳節倍思親",
]

# The punctuation varo-build leaves out: general category P in these blocks, and U+00B7.
BLOCKS = [(0x00B7, 0x00B7), (0x2000, 0x206F), (0x2E00, 0x2E7F), (0x3000, 0x303F), (0x30A0, 0x30FF),
          (0xFE10, 0xFE1F), (0xFE30, 0xFE4F), (0xFE50, 0xFE6F), (0xFF00, 0xFFEF)]


def is_punctuation(c):
    code = ord(c)
    return unicodedata.category(c).startswith("P") and any(a <= code <= b for a, b in BLOCKS)


def plain(text):
    return "".join(c for c in text if not is_punctuation(c))


def other_punctuation(line):
    return "「" + line.replace("，", "。") + "」"


def source_blocks(path):
    """The stretches of a page's source text that no wall divides, punctuation removed."""
    blocks, current = [], ""
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\r\n").strip(" \t")
            if not line:
                continue
            text = re.sub(r"\\(.)", r"\1", line.lstrip("#").strip() if line.startswith("#") else line)
            text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            wall = line.startswith("#") or re.fullmatch(r"(\{[^}]*\}?\s*)+", line) is not None
            text = plain(text.replace("{", "").replace("}", ""))
            if wall:
                if current:
                    blocks.append(current)
                blocks.append(text)
                current = ""
            else:
                current += text
    if current:
        blocks.append(current)
    return blocks


def count(blocks, needle):
    hits = 0
    for block in blocks:
        start = block.find(needle)
        while start >= 0:
            hits += 1
            start = block.find(needle, start + 1)
    return hits


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 64
    cli, data, source = sys.argv[1:4]
    pages = []
    for root, _, files in os.walk(source):
        for name in files:
            if name.endswith(".txt") and name[0].isdigit():
                pages.append(source_blocks(os.path.join(root, name)))
    failures = 0
    print("line\tpages (none / own / other / source)\thits (none / own / other / source)")
    for line in LINES:
        answers = []
        for query in (plain(line), line, other_punctuation(line)):
            result = subprocess.run([cli, "--data", data, "search", "--scope", "all", "--no-variants", "--json", query],
                                    capture_output=True, text=True, check=True)
            answer = json.loads(result.stdout)
            answers.append((answer["pages"], answer["hits"]))
        counts = [count(blocks, plain(line)) for blocks in pages]
        source_count = (sum(1 for c in counts if c), sum(counts))
        answers.append(source_count)
        same = len(set(answers)) == 1
        failures += 0 if same else 1
        print(f"{line}\t{' / '.join(str(a[0]) for a in answers)}\t{' / '.join(str(a[1]) for a in answers)}"
              + ("" if same else "\tDIFFERS"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
