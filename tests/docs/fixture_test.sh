#!/bin/sh
# The link checker against a page with good links and with every kind of broken one: it must
# fail and name exactly the broken ones (expected.txt), so a checker that passes everything fails.
set -u
checker=$1 fixture=$2
output=$(python3 "$checker" "$fixture" README.md docs/page.md)
status=$?
[ $status -eq 1 ] || { echo "the checker exited with $status, not 1"; exit 1; }
printf '%s\n' "$output" | diff -u "$fixture/expected.txt" - || { echo "the checker's report differs"; exit 1; }
echo "the checker named the $(wc -l < "$fixture/expected.txt") broken links and no good one"
