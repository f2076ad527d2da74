#!/usr/bin/env bash
# vexomir-ballot make on folders built here: the exact vote.txt in byte order and in the order of
# order.txt, every refusal with its message, the vote.txt that must not be replaced, --copy-program.
source "$(dirname "$0")/../support/organiser.sh"

# A voting folder: real MODs from Debian's tecnoballz-data and generated ones.
D=$SCRATCH/party
mkdir -p "$D/Tracked music" "$D/Chip/sub" "$D/Empty"
cp "$MUSICS/area1-game.mod" "$MUSICS/tecnoballz.mod" "$D/Tracked music/"
tone "$D/Tracked music/B-side.mod" "B side" 330
tone "$D/Chip/zz.mod" "zz" 440
tone "$D/Chip/Zeta.mod" "Zeta" 550
tone "$D/Chip/abcdefghijklmnopqrstuvwxyz0.mod" "thirty-one" 660  # the longest name that fits
tone "$D/Chip/.hidden.mod" "hidden" 220
echo "organiser's notes" >"$D/notes.txt"
cp "$MUSICS/over-theme.mod" "$D/"

# Byte order: upper case before lower case, categories and entries alike.
{ ballot_block Chip "Zeta.mod:[x]" "abcdefghijklmnopqrstuvwxyz0.mod:[x]" "zz.mod:[x]"
  ballot_block "Tracked music" "B-side.mod:[x]" "area1-game.mod:[x]" "tecnoballz.mod:[x]"
} >"$SCRATCH/byte-order.txt"
grep -q 'abcdefghijklmnopqrstuvwxyz0.mod:\[x\]' "$SCRATCH/byte-order.txt" || fail "fixture: 31-character name field"
run "$BALLOT" make "$D"
expect_status 0 "make"
expect_out "$D/vote.txt: 2 categories, 6 entries" "make"
expect_err "$D/Empty: warning: empty category: left out of the ballot" "make"
expect_err "$D/Chip/sub: warning: a folder inside a category is not an entry: left out" "make"
expect_err "$D/over-theme.mod: warning: a module outside every category folder: left out" "make"
expect_same_file "$D/vote.txt" "$SCRATCH/byte-order.txt" "make in byte order"
[ -z "$(find "$D" -name '.*.save-*')" ] || fail "make left a temporary file"

# A ballot without votes is simply made again.
run "$BALLOT" make "$D"
expect_status 0 "make again"
expect_same_file "$D/vote.txt" "$SCRATCH/byte-order.txt" "make again"

# One that holds votes, or is not a ballot, is kept unless --force.
sed 's/^zz.mod: *\[x\]/zz.mod:                         [7]/' "$SCRATCH/byte-order.txt" >"$D/vote.txt"
cp "$D/vote.txt" "$SCRATCH/voted.txt"
run "$BALLOT" make "$D"
expect_status 1 "make over votes"
expect_err "$D/vote.txt: already holds 1 vote; --force replaces it" "make over votes"
expect_err "$D/vote.txt: not written: 1 problem" "make over votes"
expect_same_file "$D/vote.txt" "$SCRATCH/voted.txt" "vote.txt with votes kept"
echo "Dear organiser, here are my votes" >"$D/vote.txt"
run "$BALLOT" make "$D"
expect_status 1 "make over a letter"
expect_err "$D/vote.txt: exists and is not a ballot; --force replaces it" "make over a letter"
run "$BALLOT" make --force "$D"
expect_status 0 "make --force"
expect_same_file "$D/vote.txt" "$SCRATCH/byte-order.txt" "make --force"

# order.txt: what it lists comes first in its order, the rest follows in byte order.
printf '# running order\r\nTracked music\r\nTracked music/tecnoballz.mod\r\n\r\nChip/zz.mod\r\n' >"$D/order.txt"
{ ballot_block "Tracked music" "tecnoballz.mod:[x]" "B-side.mod:[x]" "area1-game.mod:[x]"
  ballot_block Chip "zz.mod:[x]" "Zeta.mod:[x]" "abcdefghijklmnopqrstuvwxyz0.mod:[x]"
} >"$SCRATCH/ordered.txt"
run "$BALLOT" make "$D"
expect_status 0 "make with order.txt"
expect_same_file "$D/vote.txt" "$SCRATCH/ordered.txt" "make with order.txt"
expect_err "$D/Tracked music/B-side.mod: warning: not in order.txt: placed after the entries it lists" "order.txt"
expect_err "$D/Chip/Zeta.mod: warning: not in order.txt: placed after the entries it lists" "order.txt"
printf 'Chip\nTracked music/tecnoballz.mod\nChip/zz.mod\n' >"$D/order.txt"
run "$BALLOT" make "$D"
grep -q '^- Category Chip -' "$D/vote.txt" && [ "$(grep -c '^- Category' "$D/vote.txt")" -eq 2 ] \
  && [ "$(head -c 12 "$D/vote.txt")" = "- Category C" ] || fail "order.txt: Chip listed first"
[ -z "$(grep 'warning: not in order.txt' <<<"$err" | grep -v 'Zeta.mod\|abcdef\|B-side\|area1')" ] \
  || fail "order.txt: unexpected warnings: $err"
cp "$D/vote.txt" "$SCRATCH/before-bad-order.txt"
printf 'Chip\nNope\nChip/missing.mod\nChip\nEmpty\n' >"$D/order.txt"
run "$BALLOT" make "$D"
expect_status 1 "bad order.txt"
expect_err "$D/order.txt:2: no category folder 'Nope' with modules in $D" "bad order.txt"
expect_err "$D/order.txt:3: no module 'missing.mod' in category 'Chip'" "bad order.txt"
expect_err "$D/order.txt:4: 'Chip' is listed twice" "bad order.txt"
expect_err "$D/vote.txt: not written: 3 problems" "bad order.txt"
expect_same_file "$D/vote.txt" "$SCRATCH/before-bad-order.txt" "bad order.txt writes nothing"
rm "$D/order.txt"

# Every name the ballot cannot carry and every file that does not load, one line each.
R=$SCRATCH/refused
mkdir -p "$R/C" "$R/Trail " "$R/Trail-" "$R/Dup" "$R/dup" "$R/Void"
for name in abcdefghijklmnopqrstuvwxyz012345.mod -dash.mod $'two\nlines.mod' $'end\x1a.mod' Song.mod song.mod; do
  tone "$R/C/$name" "t" 440
done
echo "not music" >"$R/C/notes.mod"
head -c 600 "$MUSICS/area1-game.mod" >"$R/C/cut.mod"
mkfifo "$R/C/pipe.mod"  # reading it would wait for ever
for c in "Trail " "Trail-" Dup dup; do tone "$R/$c/x.mod" "x" 440; done
run "$BALLOT" make "$R"
expect_status 1 "refusals"
while IFS= read -r line; do expect_err "$line" "refusals"; done <<EOT
$R/C/abcdefghijklmnopqrstuvwxyz012345.mod: name is 36 bytes long; the ballot holds at most 31
$R/C/-dash.mod: name starts with '-', which the ballot reads as a rule line
$R/C/two\x0Alines.mod: name holds a line end, which the ballot cannot carry
$R/C/end\x1A.mod: name holds byte 26, which ends a text file on Windows
$R/C/notes.mod: not a module file libopenmpt knows
$R/C/cut.mod: not a module file libopenmpt knows
$R/C/song.mod: file name differs from 'Song.mod' only by case, which is one name on case-insensitive file systems
$R/Trail : category name ends in ' ', which is dropped when the ballot is read
$R/Trail : name ends in a space, which Windows drops from file names
$R/Trail-: category name ends in '-', which is dropped when the ballot is read
$R/dup: category folder differs from 'Dup' only by case, which is one name on case-insensitive file systems
$R/Void: warning: empty category: left out of the ballot
$R/C/pipe.mod: warning: not a regular file: left out
$R/vote.txt: not written: 11 problems
EOT
[ "$(grep -vc 'warning:' <<<"$err")" -eq 12 ] || fail "refusals: one line per problem expected:"$'\n'"$err"
[ ! -e "$R/vote.txt" ] || fail "refusals: vote.txt written"

# Folders with nothing to vote on, and bad usage.
mkdir -p "$SCRATCH/bare/Void"
run "$BALLOT" make "$SCRATCH/bare"
expect_status 1 "no modules"
expect_err "$SCRATCH/bare: no category folder holds a module: nothing to vote on" "no modules"
run "$BALLOT" make "$SCRATCH/nowhere"
expect_status 2 "missing folder"
expect_err "$SCRATCH/nowhere: not a folder" "missing folder"
for args in "" "make" "make a b" "make --frobnicate $D" "check --force $D" "vote $D" \
  "pack $D -o" "make --force=yes $D" "make $D --program"; do
  run "$BALLOT" $args
  expect_status 2 "usage: '$args'"
  grep -q '^usage: vexomir-ballot make' <<<"$err" || fail "usage: '$args' shows no usage"
done
expect_err "vexomir-ballot: --program needs a value for make" "make --program"
# Each command's --help is its own usage, on standard output, wherever it stands.
for args in "make --help" "check -h" "pack $D --help"; do
  run "$BALLOT" $args
  expect_status 0 "'$args'"
  grep -q "^usage: vexomir-ballot ${args%% *} " <<<"$out" || fail "'$args' shows no usage: $out"
  [ -z "$err" ] || fail "'$args' wrote to stderr: $err"
done
[ ! -e "$D.zip" ] || fail "pack --help packed"
run "$BALLOT" --version
expect_status 0 "--version"
[ "$out" = "vexomir-ballot ${VERSION:?the project version}" ] || fail "--version printed '$out' (stderr: $err)"

# --copy-program: the program and the voter's README.txt beside vote.txt.
printf '#!/bin/sh\necho voting\n' >"$SCRATCH/fake-vexomir"
chmod 755 "$SCRATCH/fake-vexomir"
run "$BALLOT" make --program "$SCRATCH/fake-vexomir" "$D"
expect_status 0 "--program"
expect_same_file "$D/vexomir" "$SCRATCH/fake-vexomir" "--program copy"
[ -x "$D/vexomir" ] || fail "--program: copy is not executable"
grep -qF "press M). Your mail program opens a mail to ${ORGANISER_EMAIL:-votes@example.org}"$'\r' "$D/README.txt" \
  || fail "README.txt lacks the organiser's address in CR LF lines"
grep -qF "Keys: Space play/pause, arrows previous/next, 1-9 0 score, U next unrated,"$'\r' "$D/README.txt" \
  || fail "README.txt does not name the keys"
grep -qF "With web mail, or when vote.txt is not attached: press C in Vexomir, which"$'\r' "$D/README.txt" \
  || fail "README.txt does not say how to hand in with web mail"
[ "$(tail -n 1 "$D/README.txt")" = "Vexomir $VERSION"$'\r' ] || fail "README.txt does not end with the version"
expect_out "$D/README.txt: written" "--program"
echo "My own notes" >"$D/README.txt"
run "$BALLOT" make --program "$SCRATCH/fake-vexomir" "$D"
expect_status 1 "--program over a README.txt"
expect_err "$D/README.txt: exists with other text; --force replaces it" "--program over a README.txt"
[ "$(cat "$D/README.txt")" = "My own notes" ] || fail "README.txt replaced without --force"
run "$BALLOT" make --force --program "$SCRATCH/fake-vexomir" "$D"
expect_status 0 "--program --force"
grep -q "vote key" "$D/README.txt" && fail "README.txt asks for a vote key the folder was not made for"
grep -q "order of your own" "$D/README.txt" && fail "README.txt promises an order of the voter's own in a plain folder"
# --order shuffled: README.txt says each voter hears an order of their own, also when a later
# make keeps the folder's choice without naming it.
for order in "--order shuffled" ""; do
  # shellcheck disable=SC2086
  run "$BALLOT" make --force $order --program "$SCRATCH/fake-vexomir" "$D"
  expect_status 0 "make ${order:-after --order shuffled}"
  grep -qF "Each category's entries play in an order of your own, drawn when you first"$'\r' "$D/README.txt" \
    || fail "${order:-a later make}: README.txt does not say the order is the voter's own:"$'\n'"$(cat "$D/README.txt")"
done
run "$BALLOT" make --force --order ballot --program "$SCRATCH/fake-vexomir" "$D"
grep -q "order of your own" "$D/README.txt" && fail "--order ballot: README.txt still promises an order of the voter's own"
# --keys: the voter's README.txt says where the vote key goes.
run "$BALLOT" make --force --keys --program "$SCRATCH/fake-vexomir" "$D"
expect_status 0 "--keys"
grep -qF "Write the vote key you were given (such as 7KQM-X3PA-RT9W) into the mail's"$'\r' "$D/README.txt" \
  || fail "--keys: README.txt does not say where the vote key goes:"$'\n'"$(cat "$D/README.txt")"
run "$BALLOT" make --force --program "$SCRATCH/fake-vexomir" "$D"

run "$BALLOT" make --program "$SCRATCH/no-such-program" "$D"
expect_status 1 "--program missing"
expect_err "$SCRATCH/no-such-program: the program to copy is not a file" "--program missing"

# Without --program, the program is looked for next to the tool, then on PATH.
mkdir -p "$SCRATCH/inst/a/b/bin"
cp "$BALLOT" "$SCRATCH/inst/a/b/bin/vexomir-ballot"
run env PATH=/nonexistent "$SCRATCH/inst/a/b/bin/vexomir-ballot" make --copy-program "$D"
expect_status 1 "--copy-program without a program"
expect_err "vexomir: the program is not next to vexomir-ballot nor on PATH; name it with --program" "--copy-program"
cp "$SCRATCH/fake-vexomir" "$SCRATCH/inst/a/b/bin/vexomir"
echo '# other build' >>"$SCRATCH/inst/a/b/bin/vexomir"
run env PATH=/nonexistent "$SCRATCH/inst/a/b/bin/vexomir-ballot" make --copy-program "$D"
expect_status 0 "--copy-program next to the tool"
expect_same_file "$D/vexomir" "$SCRATCH/inst/a/b/bin/vexomir" "--copy-program next to the tool"
# Run from its build tree, the tool copies the portable program once it has been built, else
# the tree's own program, with a warning that it needs the libraries installed, which the
# voter's README.txt then names instead of saying that nothing needs to be installed.
run env PATH=/nonexistent "$BALLOT" make --force --copy-program "$D"
expect_status 0 "--copy-program in the build tree"
built=$(realpath "$(dirname "$BALLOT")/../../vexomir")
if [ -x "${PORTABLE_PROGRAM:?}" ]; then
  expect_same_file "$D/vexomir" "$PORTABLE_PROGRAM" "--copy-program with the portable program built"
  grep -q "NOT PORTABLE" <<<"$err" && fail "the portable program was warned about: $err"
  grep -q "Nothing needs to be installed" "$D/README.txt" || fail "portable program: README.txt lacks its promise"
else
  expect_same_file "$D/vexomir" "$built" "--copy-program without the portable program"
  warning=$(grep -E "^$built: warning: NOT PORTABLE: runs only where [^ ]+(, [^ ]+)* are installed, and README\.txt says so; the portable program has not been built \(scripts/setup builds it into build-portable/\)$" <<<"$err")
  for library in 'libopenmpt\.so\.[0-9]+' 'libSDL2-2\.0\.so\.0'; do
    grep -qE "[ ,]$library[ ,]" <<<"$warning" || fail "--copy-program without the portable program: no warning naming $library: $err"
    grep -qE "^ballot. On Linux it needs these libraries installed:"$'\r'"$" "$D/README.txt" \
      && grep -qE "^(.*, )?$library(, .*)?\."$'\r'"$" "$D/README.txt" || fail "README.txt does not name $library:"$'\n'"$(cat "$D/README.txt")"
  done
  grep -qE 'libc\.so|libm\.so' <<<"$warning" && fail "the C library's own libraries named: $warning"
  grep -q "Nothing needs to be installed" "$D/README.txt" && fail "README.txt promises what the program does not keep"
fi
[ -x "$D/vexomir" ] || fail "--copy-program in the build tree: the copy cannot be run"
# vote.txt is written through a symbolic link, keeping its permission bits; what is not a
# regular file is refused with a message instead of blocking or being replaced.
K=$SCRATCH/kept
mkdir -p "$K/Chip" "$SCRATCH/store"
tone "$K/Chip/a.mod" "a" 440
: >"$SCRATCH/store/ballot.txt" && chmod 640 "$SCRATCH/store/ballot.txt"
ln -s ../store/ballot.txt "$K/vote.txt"
run "$BALLOT" make "$K"
expect_status 0 "make through a link"
[ -L "$K/vote.txt" ] || fail "make through a link: the link became a file"
grep -q '^a.mod: *\[x\]' "$SCRATCH/store/ballot.txt" || fail "make through a link: target not written"
[ "$(stat -c %a "$SCRATCH/store/ballot.txt")" = 640 ] || fail "make through a link: mode $(stat -c %a "$SCRATCH/store/ballot.txt")"
rm "$K/vote.txt"
for name in order.txt vote.txt README.txt; do
  mkfifo "$K/$name"
  run timeout 60 "$BALLOT" make --force --program "$SCRATCH/fake-vexomir" "$K"
  expect_status 1 "$name a FIFO"
  case $name in
    order.txt) expect_err "$K/order.txt: cannot read: not a regular file" "order.txt a FIFO" ;;
    *) expect_err "$K/$name: not a regular file: not replaced" "$name a FIFO" ;;
  esac
  [ -p "$K/$name" ] || fail "$name a FIFO: replaced"
  rm "$K/$name"
done

# order.txt lines that name nothing on the ballot are not passed over in silence; a link to a
# category folder is not a second category.
mkdir -p "$K/.git" "$K/Empty"
ln -s Chip "$K/Chip again"
printf 'Chip\n.git\nEmpty\nEmpty/x.mod\n' >"$K/order.txt"
run "$BALLOT" make "$K"
expect_status 1 "order.txt naming what is not on the ballot"
expect_err "$K/order.txt:2: '.git' is a hidden folder, which is never a category" "order.txt hidden"
expect_err "$K/order.txt:3: warning: category 'Empty' holds no module and is not on the ballot: line ignored" "order.txt empty"
expect_err "$K/order.txt:4: no module 'x.mod' in category 'Empty', which holds none" "order.txt empty"
expect_err "$K/Chip again: warning: the same folder as 'Chip' (one is a link to the other): left out" "linked category"
printf 'Chip\n' >"$K/order.txt"
run "$BALLOT" make "$K"
expect_status 0 "linked category"
[ "$(grep -c '^- Category' "$K/vote.txt")" -eq 1 ] || fail "linked category: $(cat "$K/vote.txt")"
finish
