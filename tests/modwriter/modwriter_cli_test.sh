#!/usr/bin/env bash
# The modwriter command: every command writes what libopenmpt reads, bad arguments fail
# with a message and status 2, an unwritable file with status 1. Usage: modwriter_cli_test.sh MODWRITER OPENMPT123
set -u
export LC_ALL=C.UTF-8  # openmpt123 prints titles in the locale's character set
modwriter=$1 openmpt123=$2
dir=$(mktemp -d) && trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
title() { "$openmpt123" --info "$1" 2>/dev/null | sed -n 's/^Title\.*: //p'; }
expect_status() { # status, command...
  local want=$1; shift
  "$@" >"$dir/out" 2>"$dir/err"; local got=$?
  [ "$got" -eq "$want" ] || fail "$* exited $got, not $want"
  if [ "$want" -ne 0 ] && ! [ -s "$dir/err" ]; then fail "$* said nothing on stderr"; fi
}

expect_status 0 "$modwriter" tone "$dir/tone.mod" "Tone Café" 440 2
[ "$(title "$dir/tone.mod")" = "Tone Café" ] || fail "tone title: $(title "$dir/tone.mod")"
# The patterns and the sample volume (byte 45, the first sample's) as given.
expect_status 0 "$modwriter" tone "$dir/soft.mod" "Soft" 440 8 20
"$openmpt123" --info "$dir/soft.mod" | grep -q 'Duration...: 00:05' || fail "tone of 8 patterns: $("$openmpt123" --info "$dir/soft.mod" | grep Duration)"
[ "$(od -An -tu1 -j45 -N1 "$dir/soft.mod" | tr -d ' ')" = 20 ] || fail "tone's sample volume is not 20"
[ "$(od -An -tu1 -j45 -N1 "$dir/tone.mod" | tr -d ' ')" = 64 ] || fail "tone's default sample volume is not 64"

expect_status 0 "$modwriter" list
[ "$(wc -l <"$dir/out")" -ge 8 ] || fail "list shows fewer than eight tunes"
first=$(awk 'NR==1 {print $1}' "$dir/out")

expect_status 0 "$modwriter" tune "$first" "$dir/one.mod"
expect_status 0 "$modwriter" tune "$first" "$dir/wide.mod" 32
"$openmpt123" --info "$dir/wide.mod" | grep -q 'Channels...: 32' || fail "tune with 32 channels"

expect_status 0 "$modwriter" tunes "$dir/tunes"
# list prints three columns: the name and the title, 20 characters each, then the style.
while IFS= read -r line; do
  name=${line:0:20} tunetitle=${line:21:20}
  name=${name%"${name##*[! ]}"} tunetitle=${tunetitle%"${tunetitle##*[! ]}"}
  file="$dir/tunes/$name.mod"
  [ -f "$file" ] || { fail "tunes did not write $name.mod"; continue; }
  [ -n "$tunetitle" ] || fail "$name: list shows no title"
  got=$(title "$file")
  [ "$got" = "$tunetitle" ] || fail "$name: title '$got', expected '$tunetitle'"
done < <("$modwriter" list)
cmp -s "$dir/one.mod" "$dir/tunes/$first.mod" || fail "the same tune written twice differs"

for args in "" "bogus" "tone $dir/x.mod T" "tone $dir/x.mod T 5" "tone $dir/x.mod T 440 0" \
            "tone $dir/x.mod T 44o" "tone $dir/x.mod T 440 1 65" "tone $dir/x.mod T 440 1 -1" \
            "tone $dir/x.mod T 440 1 64 9" "tune no-such-tune $dir/x.mod" "tune $first $dir/x.mod 3" "list extra"; do
  # shellcheck disable=SC2086
  expect_status 2 "$modwriter" $args
done
expect_status 1 "$modwriter" tone "$dir/missing/x.mod" T 440
expect_status 1 "$modwriter" tunes "$dir/tone.mod"
[ -e "$dir/x.mod" ] && fail "a refused command left a file"

[ "$failures" -eq 0 ] && echo "modwriter command: all checks passed"
exit $((failures > 0))
