#!/usr/bin/env bash
# Runs scripts/demo's scripted session on a virtual display against $BUILD_DIR and checks what a
# newcomer is promised: a screenshot, and a ballot with the two scores that differs from the
# freshly made one in nothing else.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
: "${BUILD_DIR:?BUILD_DIR names the build tree to test}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DEMO_DIR=$work/demo

"$root/scripts/demo" --no-setup --folder-only >/dev/null
cp "$DEMO_DIR/vote.txt" "$work/fresh.txt"

if ! "$root/scripts/demo" --no-setup --headless >"$work/output.txt" 2>&1; then
  cat "$work/output.txt"
  echo "FAIL: scripts/demo --headless failed"
  exit 1
fi
status=0
check() { # description, command...
  local what=$1; shift
  if ! "$@"; then echo "FAIL: $what"; status=1; fi
}

shot=$DEMO_DIR-screenshot.png
check "the screenshot $shot is a PNG" \
  bash -c '[ "$(head -c 8 "$1" | od -An -tx1 | tr -d " \n")" = 89504e470d0a1a0a ]' _ "$shot"
check "the output says where the screenshot is" grep -qF "$shot" "$work/output.txt"

# The first tune got 8, the second 5: lines 4 and 5 of the first block; every other byte stays.
sed -e '4s/\[x\]\r$/[8]\r/' -e '5s/\[x\]\r$/[5]\r/' "$work/fresh.txt" >"$work/expected.txt"
check "the fresh ballot has two entries in its first category" \
  bash -c '! cmp -s "$1" "$2"' _ "$work/fresh.txt" "$work/expected.txt"
if ! cmp -s "$work/expected.txt" "$DEMO_DIR/vote.txt"; then
  echo "FAIL: the ballot differs from the expected one:"
  diff <(cat -A "$work/expected.txt") <(cat -A "$DEMO_DIR/vote.txt") || true
  status=1
fi
check "the output prints the ballot" grep -q '\[8\]' "$work/output.txt"

[ $status -eq 0 ] || cat "$work/output.txt"
exit $status
