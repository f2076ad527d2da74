#!/usr/bin/env bash
# vexomir-tally on ballot files built here: the ranking and CSV, linked, tampered, cut, foreign
# and stray files, --partial, the folders it searches and the outputs it must not write over.
source "$(dirname "$0")/../support/organiser.sh"

# mark VALUE: the mark the program writes for a score (x: no vote).
mark() { printf '[%s]' "$1"; }
# ballot FILE stardust lost neon toy a b c d: a ballot of the master below with these scores.
ballot() {
  local f=$1; shift
  { ballot_block "Tracked music" "stardust.xm:$(mark "$1")" "lost_in_time.it:$(mark "$2")" \
      "neon.s3m:$(mark "$3")" "toy.mod:$(mark "$4")"
    ballot_block Chip "a.mod:$(mark "$5")" "b.mod:$(mark "$6")" "c.mod:$(mark "$7")" "d.mod:$(mark "$8")"
  } >"$f"
}
W=$SCRATCH/work
mkdir -p "$W/mail/alice" "$W/mail/bob" "$W/odd"
ballot "$W/vote.txt" x x x x x x x x
# Lines of the master: Tracked music's header 1, its entries 4 to 7; Chip's header 12, entries 15 to 18.
ballot "$W/mail/b1.txt" 8 6 7 4 x x x x
ballot "$W/mail/b2.txt" 7 7 7 4 x x x x
ballot "$W/mail/b3.txt" 7 6 7 4 x x x x
ballot "$W/mail/alice/vote.txt" 7 6 7 x 10 x x x
ballot "$W/mail/bob/vote.txt" 7 6 7 x x x x 4
ballot "$W/b6.txt" 7 6 7 x x x x x
ballot "$W/b7.txt" 7 6 7 x x x x 6
ballot "$W/b8.txt" 7 6 x x x x x x
sed 's/\r$//' "$W/b8.txt" >"$W/b8-lf.txt" && rm "$W/b8.txt"  # a mail program took the CRs
ln "$W/mail/b3.txt" "$W/mail/bob/b3-again.txt"               # the same file twice, by a link

# Ballots left out: each with the line that says why.
ballot "$W/odd/twelve.txt" 7 7 7 7 x x x x
sed -i 's/^toy.mod: *\[7\]/toy.mod:                        [12]/' "$W/odd/twelve.txt"
head -c 200 "$W/mail/b1.txt" >"$W/odd/truncated.txt"  # ends inside the line of toy.mod
{ ballot_block Ambient "drift.it:[9]"; } >"$W/odd/foreign.txt"
echo "Thanks for the party!" >"$W/odd/letter.txt"
run "$TALLY" --competition "Tally Test" -o "$W/results.txt" --csv "$W/results.csv" "$W/vote.txt" "$W/mail" "$W/b6.txt" "$W/b7.txt" "$W/b8-lf.txt" "$W/odd"
expect_status 1 "tally"
cat >"$SCRATCH/expected.txt" <<EOT
===============================================================================
                                  Tally Test
                                    Results
===============================================================================

No deadline; 8 voters counted.
Ranked by points (the sum of the scores); equal ones share a rank.


Tracked music
-------------

 Rank  Points  Votes  Average  Entry
    1      57      8     7.13  stardust.xm
    2      49      8     6.13  lost_in_time.it
    2      49      7     7.00  neon.s3m
    4      12      3     4.00  toy.mod


Chip
----

 Rank  Points  Votes  Average  Entry
    1      10      2     5.00  d.mod
    1      10      1    10.00  a.mod
    3       0      0        -  b.mod
    3       0      0        -  c.mod


8 ballots counted, 4 rejected
EOT
expect_same_file "$W/results.txt" "$SCRATCH/expected.txt" "results.txt"
expect_out "$W/results.txt: 8 ballots counted, 4 rejected" "tally summary"
printf '%s\r\n' "category,rank,entry,points,votes,average" \
  "Tracked music,1,stardust.xm,57,8,7.13" "Tracked music,2,lost_in_time.it,49,8,6.13" \
  "Tracked music,2,neon.s3m,49,7,7.00" "Tracked music,4,toy.mod,12,3,4.00" \
  "Chip,1,d.mod,10,2,5.00" "Chip,1,a.mod,10,1,10.00" "Chip,3,b.mod,0,0," "Chip,3,c.mod,0,0," \
  >"$SCRATCH/expected.csv"
expect_same_file "$W/results.csv" "$SCRATCH/expected.csv" "results.csv"
while IFS= read -r line; do expect_err "$line" "tally"; done <<EOT
$W/mail/bob/b3-again.txt: warning: the same file as $W/mail/b3.txt: read once
$W/odd/twelve.txt:7: score mark '[12]' is not one the program writes ([x], [1] to [10])
$W/odd/twelve.txt: left out of the count
$W/odd/truncated.txt: category 'Chip' is missing
$W/odd/truncated.txt:1: entry 'toy.mod' of category 'Tracked music' is missing
$W/odd/truncated.txt: ends in the middle of a line: cut short?
$W/odd/truncated.txt: left out of the count
$W/odd/foreign.txt:1: foreign ballot: category 'Ambient' and the others are not on the ballot sent out
$W/odd/letter.txt: not a ballot: no category header line
EOT
[ "$(grep -c 'left out of the count' <<<"$err")" -eq 4 ] || fail "tally: four ballots left out:"$'\n'"$err"
# Matched on the names below the work folder: the scratch folder's random name may hold "b7".
grep -q '/b8-lf\.txt\|/alice/\|/b6\.txt\|/b7\.txt\|/b1\.txt\|/b2\.txt' <<<"${err//$W/}" && fail "tally: good ballots reported:"$'\n'"$err"

# Hand-edited ballots: every change is reported by line, and the ballot left out.
E=$SCRATCH/edited
mkdir -p "$E"
ballot "$E/base.txt" 7 6 7 4 1 2 3 4
edit() { # name, sed program
  sed "$2" "$E/base.txt" >"$E/$1.txt"
  cmp -s "$E/base.txt" "$E/$1.txt" && fail "edit $1 changed nothing"
}
edit zero 's/^a.mod: *\[1\]/a.mod:                          [0]/'
edit blank 's/^b.mod: *\[2\]/b.mod:                          [ 2]/'
edit minus 's/^c.mod: *\[3\]/c.mod:                          [-3]/'
edit deleted '/^neon.s3m/d'
edit extra '/^toy.mod/a bonus.mod:                      [10]\r'
edit twice '/^d.mod/p'
edit swapped '5{h;d};6{G}'
edit renamed 's/^Chip/Chop/; s/^- Category Chip -/- Category Chop -/'
run "$TALLY" -o - "$W/vote.txt" "$E"/{zero,blank,minus,deleted,extra,twice,swapped,renamed}.txt
expect_status 1 "edited ballots"
while IFS= read -r line; do expect_err "$line" "edited ballots"; done <<EOT
$E/zero.txt:15: score mark '[0]' is not one the program writes ([x], [1] to [10])
$E/blank.txt:16: score mark '[ 2]' is not one the program writes ([x], [1] to [10])
$E/minus.txt:17: score mark '[-3]' is not one the program writes ([x], [1] to [10])
$E/deleted.txt:1: entry 'neon.s3m' of category 'Tracked music' is missing
$E/extra.txt:8: entry 'bonus.mod' is not in category 'Tracked music' of the ballot sent out
$E/twice.txt:19: entry 'd.mod' appears twice
$E/swapped.txt:6: entry 'lost_in_time.it' is not in the order sent out
$E/renamed.txt:12: category 'Chop' is not on the ballot sent out
$E/renamed.txt: category 'Chip' is missing
EOT
[ "$(grep -c 'left out of the count' <<<"$err")" -eq 8 ] || fail "edited ballots: all left out:"$'\n'"$err"
expect_out "0 ballots counted, 8 rejected" "edited ballots"

# --partial counts what matches: the entries with marks the program writes, each once.
run "$TALLY" --partial -o - "$W/vote.txt" "$E"/{zero,twice,deleted}.txt
expect_status 1 "--partial"
expect_err "$E/zero.txt: counted in part: only its matching entries" "--partial"
expect_out "    1      21      3     7.00  stardust.xm" "--partial"
expect_out "    3      14      2     7.00  neon.s3m" "--partial"
expect_out "    2       8      2     4.00  d.mod" "--partial"
expect_out "    4       2      2     1.00  a.mod" "--partial"
expect_out "3 ballots counted (3 in part), 0 rejected" "--partial"

# Clean ballots only: status 0. The master among the ballots is left out, not counted.
run "$TALLY" -o "$W/clean.txt" "$W/vote.txt" "$W/mail/b1.txt" "$W/b6.txt" "$W/vote.txt"
expect_status 0 "clean tally"
expect_err "$W/vote.txt: warning: is the ballot sent out: left out" "master among ballots"
expect_out "$W/clean.txt: 2 ballots counted, 0 rejected" "clean tally"
# The voting folder's levels.txt beside the master is no ballot: left out, not rejected.
printf 'Chip/a.mod: gain -2.00 dB\n' >"$W/levels.txt"
run "$TALLY" -o - "$W/vote.txt" "$W/levels.txt" "$W/mail/b1.txt"
expect_status 0 "levels.txt among the ballots"
expect_err "$W/levels.txt: warning: is the voting folder's levels: left out" "levels.txt among ballots"
rm "$W/levels.txt"

# CSV text a spreadsheet would misread: quoted, formulas defused.
ballot_block "Odd, names" '=1+1.mod:[5]' 'say "hi".mod:[x]' >"$SCRATCH/odd-master.txt"
ballot_block "Odd, names" '=1+1.mod:[x]' 'say "hi".mod:[x]' >"$SCRATCH/odd-master-empty.txt"
run "$TALLY" -o - --csv "$SCRATCH/odd.csv" "$SCRATCH/odd-master-empty.txt" "$SCRATCH/odd-master.txt"
expect_status 0 "csv quoting"
printf '%s\r\n' "category,rank,entry,points,votes,average" '"Odd, names",1,'"'"'=1+1.mod,5,1,5.00' \
  '"Odd, names",2,"say ""hi"".mod",0,0,' >"$SCRATCH/odd-expected.csv"
expect_same_file "$SCRATCH/odd.csv" "$SCRATCH/odd-expected.csv" "csv quoting"

# Nothing written over a ballot; bad arguments end before anything is written.
cp "$W/b6.txt" "$SCRATCH/b6-copy.txt"
run "$TALLY" -o "$W/b6.txt" "$W/vote.txt" "$W/b6.txt" "$W/b7.txt"
expect_status 2 "output over a ballot"
expect_err "$W/b6.txt: given for -o, is the ballot $W/b6.txt: not written over" "output over a ballot"
expect_same_file "$W/b6.txt" "$SCRATCH/b6-copy.txt" "ballot kept"
run "$TALLY" --csv "$W/mail/alice/vote.txt" -o "$SCRATCH/r.txt" "$W/vote.txt" "$W/mail"
expect_status 2 "csv over a ballot in a folder"
[ ! -e "$SCRATCH/r.txt" ] || fail "results written although the csv file was refused"
run "$TALLY" -o "$SCRATCH/r.txt" "$W/vote.txt" "$W/b6.txt" "$W/no-such.txt"
expect_status 2 "missing ballot"
expect_err "$W/no-such.txt: no such file or folder" "missing ballot"
[ ! -e "$SCRATCH/r.txt" ] || fail "results written despite a missing ballot"
run "$TALLY" -o "$SCRATCH/r.txt" "$W/odd/letter.txt" "$W/b6.txt"
expect_status 2 "master not a ballot"
expect_err "$W/odd/letter.txt: holds no category: not a ballot" "master not a ballot"
for args in "" "$W/vote.txt" "--frobnicate $W/vote.txt $W/b6.txt" "-o" \
  "--partial=yes $W/vote.txt $W/b6.txt" "-o - --csv - $W/vote.txt $W/b6.txt"; do
  run "$TALLY" $args
  expect_status 2 "usage: '$args'"
  grep -q '^usage: vexomir-tally' <<<"$err" || fail "usage: '$args' shows no usage"
done
expect_err "vexomir-tally: standard output given for both -o and --csv" "-o - --csv -"
run "$TALLY" "$W/vote.txt" --help
expect_status 0 "--help"
grep -q '^usage: vexomir-tally' <<<"$out" || fail "--help shows no usage: $out"
run "$TALLY" --version
expect_status 0 "--version"
[ "$out" = "vexomir-tally ${VERSION:?the project version}" ] || fail "--version printed '$out' (stderr: $err)"
# Outputs are written through a symbolic link to its target, keeping its permission bits;
# what is not a regular file is refused, and so is one file given twice or an empty name.
O=$SCRATCH/outputs
mkdir -p "$O/real"
echo old >"$O/real/results.txt" && chmod 640 "$O/real/results.txt"
ln -s real/results.txt "$O/results.txt"
# A link is never written through: it could lead to any file of the organiser's.
run "$TALLY" -o "$O/results.txt" "$W/vote.txt" "$W/b6.txt"
expect_status 2 "output through a link"
expect_err "$O/results.txt: is a symbolic link: not written through it (name the file itself)" "output through a link"
[ -L "$O/results.txt" ] || fail "output through a link: the link became a file"
[ "$(cat "$O/real/results.txt")" = old ] || fail "output through a link: its target was written"
mkfifo "$O/fifo"
ln -s fifo "$O/to-fifo"
for target in "$O/fifo" "$O/to-fifo" /dev/null; do
  run timeout 60 "$TALLY" -o "$target" "$W/vote.txt" "$W/b6.txt"
  expect_status 2 "output $target"
  expect_err "$target: cannot be written: Not a regular file" "output $target"
done
[ -p "$O/fifo" ] && [ -L "$O/to-fifo" ] && [ -c /dev/null ] || fail "a refused output was replaced"
echo keep >"$O/x"
run "$TALLY" -o "$O/x" --csv "$O/x" "$W/vote.txt" "$W/b6.txt"
expect_status 2 "-o and --csv the same file"
expect_err "$O/x: given for both -o and --csv: each output needs its own file" "-o and --csv the same file"
run "$TALLY" -o "$O/x" --report "$O/real/../x" "$W/vote.txt" "$W/b6.txt"
expect_status 2 "-o and --report the same file by another path"
[ "$(cat "$O/x")" = keep ] || fail "a refused output was written"
run "$TALLY" -o "$O/r.txt" --csv "$O/nodir/r.csv" "$W/vote.txt" "$W/b6.txt"
expect_status 2 "--csv in a missing folder"
expect_err "$O/nodir/r.csv: cannot be written: No such file or directory" "--csv in a missing folder"
[ ! -e "$O/r.txt" ] || fail "results written before the csv file was refused"
for option in -o --csv --report --voters --deadline; do
  run "$TALLY" "$option" '' "$W/vote.txt" "$W/b6.txt"
  expect_status 2 "$option ''"
  grep -qF -- "vexomir-tally: $option needs a value, not an empty one" <<<"$err" || fail "$option '': $err"
done

# Ballot folders: links that loop end at once and read each ballot once, dangling links, FIFOs
# and unlistable folders are reported and make the status 1, and the run's own results.txt
# in a ballot folder is skipped on the next run.
L=$SCRATCH/loops
mkdir -p "$L/mail/sub"
cp "$W/b6.txt" "$L/mail/one.txt"
cp "$W/b7.txt" "$L/mail/sub/two.txt"
ln -s . "$L/mail/a"
ln -s .. "$L/mail/sub/b"
run timeout 60 "$TALLY" -o "$L/mail/results.txt" "$W/vote.txt" "$L/mail"
expect_status 0 "link loops"
expect_out "$L/mail/results.txt: 2 ballots counted, 0 rejected" "link loops"
expect_err "$L/mail/a: warning: the same folder as $L/mail: searched once" "link loops"
run timeout 60 "$TALLY" -o "$L/mail/results.txt" "$W/vote.txt" "$L/mail"
expect_status 0 "own results.txt among the ballots"
expect_err "$L/mail/results.txt: warning: is this run's output (-o): skipped" "own results.txt"
expect_out "$L/mail/results.txt: 2 ballots counted, 0 rejected" "own results.txt"
rm "$L/mail/results.txt"
ln -s gone.txt "$L/mail/dangling.txt"
mkfifo "$L/mail/pipe.txt"
run timeout 60 "$TALLY" -o - --report "$L/report.csv" "$W/vote.txt" "$L/mail"
expect_status 1 "dangling link and FIFO"
expect_err "$L/mail/dangling.txt: a symbolic link to nothing (No such file or directory): no ballot read" "dangling link"
expect_err "$L/mail/pipe.txt: not a regular file (a FIFO, socket or device): not read" "FIFO"
expect_out "2 ballots counted, 2 rejected" "dangling link and FIFO"
grep -q '/mail/pipe.txt",*,*,rejected,\|/mail/pipe.txt,,,rejected,' "$L/report.csv" || fail "FIFO not in the report:"$'\n'"$(cat "$L/report.csv")"
rm "$L/mail/dangling.txt" "$L/mail/pipe.txt"
mkdir "$L/mail/locked"
chmod 755 "$SCRATCH"
chmod -R a+rX "$L" "$W"
chmod 000 "$L/mail/locked"
runner=()
[ "$(id -u)" -eq 0 ] && runner=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
run "${runner[@]}" "$TALLY" -o - "$W/vote.txt" "$L/mail"
expect_status 1 "unlistable folder"
expect_err "$L/mail/locked: cannot list: Permission denied" "unlistable folder"
expect_out "2 ballots counted, 1 rejected" "unlistable folder"
chmod 755 "$L/mail/locked"

# The master is read once, so it may come through a pipe.
run "$TALLY" -o - <(cat "$W/vote.txt") "$W/b6.txt"
expect_status 0 "master through a pipe"
expect_out "1 ballot counted, 0 rejected" "master through a pipe"

# Broken ballots: names in messages are cut, a byte-order mark is named and skipped, a ballot
# cut inside its first header is called cut short.
B=$SCRATCH/broken
mkdir -p "$B"
{ printf -- '- Category '; head -c 20000000 /dev/zero | tr '\0' 'x'; printf ' -\n'; } >"$B/one-line.txt"
tr '\n' '\r' <"$W/b6.txt" >"$B/cr-only.txt"
printf '\xef\xbb\xbf' >"$B/bom.txt" && cat "$W/b6.txt" >>"$B/bom.txt"
head -c 15 "$W/b6.txt" >"$B/cut-header.txt"
run "$TALLY" -o - "$W/vote.txt" "$B/one-line.txt" "$B/cr-only.txt" "$B/bom.txt" "$B/cut-header.txt"
expect_status 1 "broken ballots"
[ "${#err}" -lt 2000 ] || fail "broken ballots: ${#err} bytes of messages"
expect_err "$B/one-line.txt:1: foreign ballot: category 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' (20000000 bytes) and the others are not on the ballot sent out" "20 MB line"
expect_err "$B/cr-only.txt: its lines end in CR alone, which the program does not take for line ends: the whole file is one line" "CR-only ballot"
expect_err "$B/bom.txt: warning: starts with a UTF-8 byte-order mark (a Windows editor adds one): read without it" "byte-order mark"
expect_err "$B/cut-header.txt:1: ends inside its first category header: cut short?" "cut inside the header"
expect_out "1 ballot counted, 3 rejected" "broken ballots"

# Names padded by characters, not bytes; a ';' in a CSV cell is quoted.
ballot_block "Düsseldorf; Köln" 'über.mod:[x]' 'plain.mod:[x]' >"$SCRATCH/utf8-master.txt"
ballot_block "Düsseldorf; Köln" 'über.mod:[7]' 'plain.mod:[5]' >"$SCRATCH/utf8-ballot.txt"
run "$TALLY" -o - --csv "$SCRATCH/utf8.csv" "$SCRATCH/utf8-master.txt" "$SCRATCH/utf8-ballot.txt"
expect_out "    1       7      1     7.00  über.mod" "UTF-8 names"
expect_out "    2       5      1     5.00  plain.mod" "UTF-8 names"
grep -qF '"Düsseldorf; Köln",1,über.mod,7,1,7.00' "$SCRATCH/utf8.csv" || fail "';' not quoted: $(cat "$SCRATCH/utf8.csv")"
finish
