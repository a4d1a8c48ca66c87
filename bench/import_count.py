#!/usr/bin/env python3
"""Counts pages and hits of queries straight from source files, without varo's code, to check
what varo-build and varo-cli make of published corpora (bench/import_bench.sh runs it).

  import_count.py kanripo FOLDER QUERY...
  import_count.py text FOLDER PAGESIZE QUERY...

Pages and their indexed text are rebuilt from the rules of docs/import.md: every character takes
a position, tags (line breaks, paragraph ends) none; '&', '<', '>' are indexed as their entities.
A query is blank-separated terms (all must occur: and); a term may hold '?' (one position) and
'*' (0 to 300 positions); hits: overlapping occurrences of a phrase, and for A*B the occurrences
of A followed by B within 300 positions. No variant groups: compare with varo-cli --no-variants.
Prints one line a query: the query, pages, hits (tab-separated).
"""
import os
import re
import sys

ESCAPES = {'&': '&amp;', '<': '&lt;', '>': '&gt;'}


def escaped(text):
    return ''.join(ESCAPES.get(c, c) for c in text)


def kanripo_pages(folder):
    pages = []
    for root, dirs, files in sorted(os.walk(folder)):
        dirs.sort()
        for name in sorted(f for f in files if re.fullmatch(r'[A-Za-z][A-Za-z0-9]*_\d+\.txt', f)):
            text = open(os.path.join(root, name), encoding='utf-8').read()
            current, started = [], False
            juan = []
            for line in re.split(r'\r\n|\r|\n', text):
                if line.startswith('#'):
                    continue
                heading = re.match(r'\*+ (.*)', line)
                if heading:
                    line = heading.group(1)
                for piece in re.split(r'(<pb:[^>]*>)', line):
                    if piece.startswith('<pb:'):
                        if started or ''.join(current).strip():
                            juan.append(''.join(current))
                        current, started = [], True
                        continue
                    piece = re.sub(r'<[A-Za-z]+:[^<>]*>', '', piece).replace('¶', '')

                    def entity(m):
                        name = m.group(1)
                        k = re.fullmatch(r'KR(\d{1,6})', name)
                        if k and int(k.group(1)) <= 6399:
                            return chr(0xE000 + int(k.group(1)))
                        return {'amp': '&', 'lt': '<', 'gt': '>'}.get(name, '〓')

                    piece = re.sub(r'&([A-Za-z0-9_.-]{1,32});', entity, piece)
                    current.append(piece)
                current.append('\n')
            if started or ''.join(current).strip():
                juan.append(''.join(current))
            for page in juan:
                lines = [l.strip(' \t') for l in page.split('\n')]
                pages.append(escaped(''.join(lines)))
    return pages


def text_pages(folder, size):
    """Pages of plain-text title files: paragraphs (blank-line separated) filled near size."""
    pages = []
    for root, dirs, files in sorted(os.walk(folder)):
        dirs.sort()
        for name in sorted(f for f in files if f.lower().endswith('.txt') and f != 'yitizi.txt'):
            text = open(os.path.join(root, name), encoding='utf-8').read()
            blocks, paragraph = [], []

            def near(chars, n):
                return chars >= size or (chars + n > size and chars + n - size > size - chars)

            def end_paragraph():
                # A paragraph of more than two pages is cut at its line ends near the page size.
                if sum(map(len, paragraph)) <= 2 * size:
                    blocks.append(''.join(paragraph))
                    return
                piece, chars = [], 0
                for line in paragraph:
                    if piece and near(chars, len(line)):
                        blocks.append(''.join(piece))
                        piece, chars = [], 0
                    piece.append(line)
                    chars += len(line)
                blocks.append(''.join(piece))

            for line in re.split(r'\r\n|\r|\n', text) + ['']:
                line = line.strip(' \t')
                if not line:
                    if paragraph:
                        end_paragraph()
                    paragraph = []
                else:
                    paragraph.append(line)
            page, chars = [], 0
            for block in blocks:
                n = len(block)
                if page and near(chars, n):
                    pages.append(escaped(''.join(page)))
                    page, chars = [], 0
                page.append(block)
                chars += n
            if page:
                pages.append(escaped(''.join(page)))
    return pages


def term_hits(page, term):
    segments = term.split('*')
    patterns = [re.compile('(?=(' + ''.join('.' if c in '?？' else re.escape(c) for c in s) + '))', re.S)
                for s in segments]
    if len(segments) == 1:
        return len(patterns[0].findall(page))
    assert len(segments) == 2, 'one * at most'
    firsts = [(m.start(), m.start() + len(m.group(1))) for m in patterns[0].finditer(page)]
    seconds = [m.start() for m in patterns[1].finditer(page)]
    return sum(1 for _, end in firsts if any(end <= s <= end + 300 for s in seconds))


def count(pages, query):
    terms = query.split()
    total_pages = total_hits = 0
    for page in pages:
        hits = [term_hits(page, t) for t in terms]
        if all(hits):
            total_pages += 1
            total_hits += sum(hits)
    return total_pages, total_hits


def main():
    kind, folder = sys.argv[1], sys.argv[2]
    if kind == 'kanripo':
        pages, queries = kanripo_pages(folder), sys.argv[3:]
    else:
        pages, queries = text_pages(folder, int(sys.argv[3])), sys.argv[4:]
    print(f'pages in all: {len(pages)}', file=sys.stderr)
    for query in queries:
        print(query, *count(pages, query), sep='\t')


main()
