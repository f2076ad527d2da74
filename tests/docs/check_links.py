#!/usr/bin/env python3
"""Checks the relative links of Markdown files: each must name a file or folder inside the
repository, and a #fragment a heading of the Markdown file it names (GitHub's anchors).
Usage: check_links.py ROOT FILE...   (FILEs relative to ROOT); prints each broken link."""
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def anchors(path):
    """The anchors GitHub gives the headings of one Markdown file."""
    seen = {}
    result = set()
    for line in code_free_lines(path, keep_code=True):
        match = HEADING.match(line)
        if not match:
            continue
        slug = re.sub(r"[^\w\- ]", "", match.group(1).lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def code_free_lines(path, keep_code=False):
    """The file's lines outside fenced and indented code blocks, and inline code removed unless
    kept (a heading's anchor holds its code's text)."""
    fenced = False
    previous_blank = True
    in_indented = False
    with open(path, encoding="utf-8") as text:
        for line in text.read().splitlines():
            if line.lstrip().startswith("```"):
                fenced = not fenced
                continue
            if fenced:
                continue
            blank = not line.strip()
            if line.startswith("    ") and (previous_blank or in_indented):
                in_indented = True
                continue
            if not blank:
                in_indented = False
            previous_blank = blank
            yield line if keep_code else re.sub(r"`[^`]*`", "", line)


def check(root, name):
    root = os.path.realpath(root)
    path = os.path.join(root, name)
    problems = []
    for number, line in enumerate(code_free_lines(path), 1):
        for target in LINK.findall(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):  # https:, mailto: and the like
                continue
            file_part, _, fragment = target.partition("#")
            linked = os.path.realpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if os.path.commonpath([root, linked]) != root:
                problems.append(f"{name}: link '{target}' leads outside the repository")
            elif not os.path.exists(linked):
                problems.append(f"{name}: link '{target}': no such file")
            elif fragment and (not linked.endswith(".md") or fragment not in anchors(linked)):
                problems.append(f"{name}: link '{target}': no heading '#{fragment}' there")
    return problems


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    problems = [p for name in sys.argv[2:] for p in check(sys.argv[1], name)]
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


main()
