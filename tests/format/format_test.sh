#!/bin/sh
# Every C and C++ source of the tree is as clang-format-14 would leave it, under .clang-format.
# Usage: format_test.sh SOURCE_DIR [CLANG_FORMAT]
set -eu
root=$1
tool=${2:-clang-format-14}
cd "$root"
# The code folders as they stand on disk (a tarball has no git), without the build trees and
# the unpacked packages that live beside them.
files=$(find app base bench fileio hotspot_table levels platform skin tests tools votesheet \
    -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) | sort)
[ -n "$files" ] || { echo "format: no sources found under $root" >&2; exit 1; }
# --Werror turns every place that would be reformatted into a failure that names it.
# shellcheck disable=SC2086
if ! "$tool" --dry-run --Werror $files; then
    echo "format: run $tool -i on the files above" >&2
    exit 1
fi
echo "format: $(echo "$files" | wc -l) files as $tool leaves them"
