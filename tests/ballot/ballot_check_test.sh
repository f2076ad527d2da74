#!/usr/bin/env bash
# vexomir-ballot check: what voters will get for each entry of a vote.txt (type, length, title),
# and every entry that is missing or does not load, ballots with votes, modules left out.
source "$(dirname "$0")/../support/organiser.sh"

D=$SCRATCH/party
mkdir -p "$D/Tracked music" "$D/Chip"
cp "$MUSICS/area1-game.mod" "$MUSICS/tecnoballz.mod" "$D/Tracked music/"
"$MODWRITER" tone "$D/Chip/la.mod" "A four forty" 440 4 >/dev/null || fail "modwriter tone"
"$BALLOT" make "$D" >/dev/null 2>&1 || fail "make"
run "$BALLOT" check "$D"
expect_status 0 "check"
[ -z "$err" ] || fail "check of a good folder reports: $err"
expected=$(cat <<EOT
Chip (1 entry)
  la.mod                           mod    0:03  "A four forty"
Tracked music (2 entries)
  area1-game.mod                   mod    1:24  "area1-game"
  tecnoballz.mod                   mod    3:13  "tecnoballz"
Levels (levels.txt):
  Chip/la.mod                                0:03    -14.5 LUFS    -11.9 dBFS  gain -3.5 dB
  Tracked music/area1-game.mod               1:24    -16.4 LUFS     -1.9 dBFS  gain -1.6 dB
  Tracked music/tecnoballz.mod               3:13    -15.4 LUFS     -1.7 dBFS  gain -2.6 dB
Order: the ballot's, the same for every voter
3 entries: 3 load, 0 missing, 0 do not load
EOT
)
[ "$out" = "$expected" ] || fail "check output:"$'\n'"$out"$'\n'"expected:"$'\n'"$expected"

# The play order: make --order shuffled marks the folder and check says so; a make without
# --order keeps the mark, --order ballot removes it; a mark saying anything else is an error.
S=$SCRATCH/shuffled
cp -r "$D" "$S"
run "$BALLOT" make --no-levels --order shuffled "$S"
expect_status 0 "make --order shuffled"
expect_out "$S/shuffle.txt: written: every voter hears each category's entries in an order of their own" "make --order shuffled"
run "$BALLOT" make --no-levels "$S"
[ -f "$S/shuffle.txt" ] || fail "a make without --order removed shuffle.txt"
run "$BALLOT" check "$S"
expect_status 0 "check of a shuffled folder"
expect_out "Order: each voter's own, drawn at the program's first start (shuffle.txt)" "check of a shuffled folder"
echo "order random" >>"$S/shuffle.txt"
run "$BALLOT" check "$S"
expect_status 1 "check of a broken shuffle.txt"
expect_err "$S/shuffle.txt: holds 'order random', not only the line 'order shuffled': the program plays the ballot's order" "broken shuffle.txt"
expect_out "Order: the ballot's, the same for every voter" "check of a broken shuffle.txt"
run "$BALLOT" make --no-levels --order ballot "$S"
expect_out "$S/shuffle.txt: removed: every voter hears the ballot's order" "make --order ballot"
[ -e "$S/shuffle.txt" ] && fail "make --order ballot left shuffle.txt"
run "$BALLOT" make --order random "$S"
expect_status 2 "make --order random"

# Missing and broken entries, votes already in the ballot, modules voters will not hear.
rm "$D/Tracked music/tecnoballz.mod"
echo "not music" >"$D/Chip/la.mod"
tone "$D/Chip/late.mod" "late" 330
mkdir -p "$D/Extra"
sed -i 's/^area1-game.mod: *\[x\]/area1-game.mod:                 [9]/' "$D/vote.txt"
run "$BALLOT" check "$D"
expect_status 1 "check of a broken folder"
expect_out "  tecnoballz.mod                   missing" "check missing"
expect_out "  la.mod                           does not load" "check broken"
expect_out "3 entries: 1 loads, 1 missing, 1 does not load" "check summary"
while IFS= read -r line; do expect_err "$line" "check of a broken folder"; done <<EOT
$D/Tracked music/tecnoballz.mod: missing
$D/Chip/la.mod: not a module file libopenmpt knows
$D/vote.txt: warning: already holds 1 vote, which every voter would get
$D/Chip/late.mod: warning: not on the ballot: voters will not hear it
$D/Extra: warning: folder is not a category on the ballot
EOT

# A voter's returned ballot against the folder: a line deleted by hand (la.mod) is an entry
# the tally cannot find; an entry the folder does not have is missing; its votes are no warning.
R=$SCRATCH/returned.txt
grep -v '^la.mod:' "$D/vote.txt" >"$R"
run "$BALLOT" check --ballot "$R" "$D"
expect_status 1 "a returned ballot lacking an entry"
expect_err "$R: lacks the entry 'Chip/la.mod': the tally leaves this ballot out" "returned: lacking"
expect_err "$D/Tracked music/tecnoballz.mod: missing" "returned: missing"
[[ $err == *"already holds"* ]] && fail "a returned ballot's votes are warned about: $err"

# A hand-made ballot: a name too long for the field, a category without entries.
H=$SCRATCH/hand
mkdir -p "$H/Long"
tone "$H/Long/a-name-that-is-far-too-long-for-it.mod" "long" 440
{ ballot_block Long "a-name-that-is-far-too-long-for-it.mod:[x]"; ballot_block Nothing; } >"$H/vote.txt"
run "$BALLOT" check "$H"
expect_status 1 "hand-made ballot"
expect_err "$H/Long/a-name-that-is-far-too-long-for-it.mod: name is longer than 31 bytes, more than the ballot holds" "long name"
expect_err "$H/vote.txt: warning: category 'Nothing' has no entries" "empty category"

# No ballot, or no categories in it.
run "$BALLOT" check "$SCRATCH/none"
expect_status 2 "no vote.txt"
expect_err "$SCRATCH/none/vote.txt: cannot read: No such file or directory" "no vote.txt"
echo "just a letter" >"$H/vote.txt"
run "$BALLOT" check "$H"
expect_status 1 "not a ballot"
expect_err "$H/vote.txt: holds no category: not a ballot" "not a ballot"
finish
