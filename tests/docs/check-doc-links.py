#!/usr/bin/env python3
"""Checks that every relative link and #anchor in README.md and docs/*.md resolves.

Usage: check-doc-links.py ROOT. Anchors follow GitHub's rules for headings: lower
case, punctuation dropped, spaces to '-', a repeated heading gets -1, -2, ...
Links inside code (fenced blocks, `spans`) are not links and are skipped.
Exits 1 and names each broken link (FILE:LINE: target) when any is found.
"""
import os
import pathlib
import re
import sys

LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"(`+).*?\1", re.S)
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
EXTERNAL = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")


def Lines(path):
    """(number, text) of the lines outside fenced code blocks."""
    fence = None
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        marker = re.match(r"^ {0,3}(`{3,}|~{3,})", line)
        if marker:
            if fence is None:
                fence = marker.group(1)
                continue
            if marker.group(1)[0] == fence[0] and len(marker.group(1)) >= len(fence):
                fence = None
                continue
        if fence is None:
            yield number, line


def Paragraphs(path):
    """(line numbers, text) of each run of non-blank lines outside fenced code
    blocks, joined, since a link may be wrapped over lines."""
    numbers, texts = [], []
    for number, line in Lines(path):
        if line.strip() and (not numbers or number == numbers[-1] + 1):
            numbers.append(number)
            texts.append(line)
            continue
        if numbers:
            yield numbers, "\n".join(texts)
        numbers, texts = ([number], [line]) if line.strip() else ([], [])
    if numbers:
        yield numbers, "\n".join(texts)


def WithoutCode(text):
    """text with its code spans blanked, every other character where it was."""
    return CODE_SPAN.sub(lambda span: re.sub(r"[^\n]", " ", span.group(0)), text)


def Slug(heading):
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text stays
    text = re.sub(r"<[^>]+>", "", text).lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def Anchors(path):
    anchors, seen = set(), {}
    for _, line in Lines(path):
        match = HEADING.match(line)
        if not match:
            continue
        slug = Slug(match.group(2))
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        anchors.add(slug if count == 0 else f"{slug}-{count}")
    for _, line in Lines(path):
        anchors.update(re.findall(r"<a\s+(?:name|id)=\"([^\"]+)\"", line))
    return anchors


def main(root):
    root = pathlib.Path(root).resolve()
    documents = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    anchor_cache = {}
    broken = []
    for document in documents:
        for numbers, text in Paragraphs(document):
            text = WithoutCode(text)
            for link in LINK.finditer(text):
                target = link.group(1)
                number = numbers[text.count("\n", 0, link.start())]
                if EXTERNAL.match(target):
                    continue
                path_part, _, anchor = target.partition("#")
                linked = (document.parent / path_part).resolve() if path_part else document
                where = f"{document.relative_to(root)}:{number}: {target}"
                if not linked.exists():
                    broken.append(f"{where}: no file {path_part}")
                elif anchor:
                    if linked.suffix != ".md":
                        broken.append(f"{where}: an anchor into a file that is not Markdown")
                        continue
                    if linked not in anchor_cache:
                        anchor_cache[linked] = Anchors(linked)
                    if anchor not in anchor_cache[linked]:
                        broken.append(f"{where}: no heading #{anchor} in {os.path.relpath(linked, root)}")
    for message in broken:
        print(message, file=sys.stderr)
    if broken:
        print(f"{len(broken)} broken links", file=sys.stderr)
        return 1
    print(f"{len(documents)} documents, every relative link resolves")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check-doc-links.py ROOT")
    sys.exit(main(sys.argv[1]))
