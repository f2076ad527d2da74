#!/usr/bin/env bash
# What the tally releases: results.txt against a hand-written file (titles from the entries file
# and from the modules, shared ranks, a name wrapped at 80 columns), the average ranking with a
# minimum of votes, CR LF, the entries file's faults, and the receipts (--report, --voter).
source "$(dirname "$0")/../support/organiser.sh"
export LC_ALL=C.UTF-8
EXPECTED=$(dirname "$0")/expected

W=$SCRATCH/party
mkdir -p "$W/Chip" "$W/Tracked music" "$W/ballots"
tone "$W/Chip/a.mod" "Neon Pulse" 440
tone "$W/Chip/b.mod" "" 550
tone "$W/Chip/c.mod" "Pixel Quest" 660
tone "$W/Chip/d.mod" "Title from the mod" 770
tone "$W/Tracked music/x.mod" "Fridge" 330   # y.mod is missing: its file name is shown
"$MODWRITER" texts "$W/Tracked music/z.it" --title "Lost Tune" --artist "Mod Author" || fail "modwriter texts"
master() { # marks: a b c d x y z
  ballot_block Chip "a.mod:$1" "b.mod:$2" "c.mod:$3" "d.mod:$4"
  ballot_block "Tracked music" "x.mod:$5" "y.mod:$6" "z.it:$7"
}
master "[x]" "[x]" "[x]" "[x]" "[x]" "[x]" "[x]" >"$W/vote.txt"
master "[8]" "[5]" "[8]" "[x]" "[9]" "[x]" "[4]" >"$W/ballots/v1.txt"
master "[6]" "[7]" "[6]" "[x]" "[7]" "[3]" "[x]" >"$W/ballots/v2.txt"
master "[x]" "[2]" "[x]" "[10]" "[x]" "[x]" "[x]" >"$W/ballots/v3.txt"
master "[4]" "[x]" "[x]" "[x]" "[5]" "[3]" "[x]" >"$W/ballots/v4.txt"
{
  printf '# category, file, title, author\n\n'
  printf 'Tracked music\tx.mod\tFridge in Space\tReg\r\n'
  printf 'Chip\td.mod\tA title long enough that it has to wrap onto the next line of the results file\tSomebody\n'
  printf 'Chip\tgone.mod\tNot on the ballot\tNobody\n'
} >"$W/entries.txt"
rules=(--entries "$W/entries.txt" --competition "Test Party 2027" --deadline "2027-03-01 23:59 +0100")

run "$TALLY" "${rules[@]}" -o "$W/results.txt" --csv "$W/results.csv" "$W/vote.txt" "$W/ballots"
expect_status 0 "results"
expect_same_file "$W/results.txt" "$EXPECTED/results.txt" "results.txt"
expect_err "$W/entries.txt: warning: entry 'gone.mod' of category 'Chip' is not on the ballot" \
  "entries file naming an entry not on the ballot"
awk 'length > 79 { exit 1 }' "$W/results.txt" || fail "results.txt has lines over 79 columns"

# CR LF: the same text with CR LF line ends; a later run takes it for its own output.
run "$TALLY" "${rules[@]}" --crlf -o "$W/ballots/results.txt" "$W/vote.txt" "$W/ballots"
expect_status 0 "--crlf"
sed 's/$/\r/' "$EXPECTED/results.txt" >"$SCRATCH/expected-crlf.txt"
expect_same_file "$W/ballots/results.txt" "$SCRATCH/expected-crlf.txt" "--crlf"
run "$TALLY" "${rules[@]}" --crlf -o "$W/ballots/results.txt" "$W/vote.txt" "$W/ballots"
expect_status 0 "--crlf again, its own output among the ballots"
expect_err "$W/ballots/results.txt: warning: is this run's output (-o): skipped" "own CR LF results"
expect_same_file "$W/ballots/results.txt" "$SCRATCH/expected-crlf.txt" "--crlf again"
rm "$W/ballots/results.txt"

# The page of an earlier run lying among the ballots is skipped and written over; any other
# HTML file there is refused as an output.
run "$TALLY" "${rules[@]}" --html "$W/ballots/page.html" -o "$SCRATCH/r.txt" "$W/vote.txt" "$W/ballots"
expect_status 0 "--html among the ballots"
run "$TALLY" "${rules[@]}" --html "$W/ballots/page.html" -o "$SCRATCH/r.txt" "$W/vote.txt" "$W/ballots"
expect_status 0 "--html among the ballots again"
expect_err "$W/ballots/page.html: warning: is this run's output (--html): skipped" "own page"
grep -q "<li data-rank=\"1\"><span class=\"rank\">1</span><span class=\"name\"><span class=\"title\">Neon Pulse<" "$W/ballots/page.html" \
  || fail "--html: Neon Pulse not first on the page"
printf '<!DOCTYPE html>\n<p>my own notes</p>\n' >"$W/ballots/page.html"
run "$TALLY" "${rules[@]}" --html "$W/ballots/page.html" -o "$SCRATCH/r.txt" "$W/vote.txt" "$W/ballots"
expect_status 2 "another HTML file as --html"
expect_err "$W/ballots/page.html: given for --html, is the ballot $W/ballots/page.html: not written over" "another HTML file"
grep -q "my own notes" "$W/ballots/page.html" || fail "another HTML file was written over"
rm "$W/ballots/page.html"

# By average among entries with at least 2 votes: d.mod's single 10 is listed last, unranked.
run "$TALLY" "${rules[@]}" --rank average --min-votes 2 -o - --csv "$W/average.csv" "$W/vote.txt" "$W/ballots"
expect_status 0 "--rank average"
expect_out "Ranked by average among entries with 2 or more votes; equal ones share a rank." "--rank average"
chip=$(sed -n '/^Chip$/,/^Entries ranked/p' <<<"$out")
expected_chip="Chip
----

 Rank  Points  Votes  Average  Entry
    1      14      2     7.00  Pixel Quest
    2      18      3     6.00  Neon Pulse
    3      14      3     4.67  b.mod
    -      10      1    10.00  A title long enough that it has to wrap onto the
                               next line of the results file by Somebody

Entries ranked - had fewer than 2 votes and are not ranked."
[ "$chip" = "$expected_chip" ] || fail "--rank average: the Chip block is"$'\n'"$chip"
grep -qxF "Chip,,d.mod,10,1,10.00"$'\r' "$W/average.csv" || fail "--rank average: CSV row of the unranked entry"
grep -qxF "Chip,1,c.mod,14,2,7.00"$'\r' "$W/average.csv" || fail "--rank average: CSV row of the first"

# Wrong values, and an entries file with lines that do not fit: nothing written, each line named.
printf 'Chip\ta.mod\n\nChip\t\tNo file\tX\nChip\tb.mod\t  \tX\nChip\tc.mod\tOne\tTwo\tThree\nChip\ta.mod\tA\nChip\ta.mod\tA again\n' >"$SCRATCH/bad-entries.txt"
run "$TALLY" --entries "$SCRATCH/bad-entries.txt" -o "$SCRATCH/never.txt" "$W/vote.txt" "$W/ballots"
expect_status 2 "bad entries file"
expect_err "$SCRATCH/bad-entries.txt:1: 2 fields, not CATEGORY, FILE, TITLE and AUTHOR separated by tabs" "entries: too few fields"
expect_err "$SCRATCH/bad-entries.txt:3: no category or no file name" "entries: no file"
expect_err "$SCRATCH/bad-entries.txt:4: no title" "entries: blank title"
expect_err "$SCRATCH/bad-entries.txt:5: 5 fields, not CATEGORY, FILE, TITLE and AUTHOR separated by tabs" "entries: too many fields"
expect_err "$SCRATCH/bad-entries.txt:7: entry 'a.mod' of category 'Chip' is named twice" "entries: twice"
[ ! -e "$SCRATCH/never.txt" ] || fail "results written despite a bad entries file"
for bad in "--rank sum" "--min-votes 0" "--min-votes 2x" "--min-votes -1"; do
  run "$TALLY" $bad -o "$SCRATCH/never.txt" "$W/vote.txt" "$W/ballots"
  expect_status 2 "$bad"
done
[ ! -e "$SCRATCH/never.txt" ] || fail "results written despite a bad option value"

# Receipts: every ballot's scores as counted, one column per entry.
run "$TALLY" --report "$W/report.csv" -o "$SCRATCH/r.txt" "$W/vote.txt" "$W/ballots"
expect_status 0 "--report"
header="source,voter,date,status,reason,entries counted,Chip/a.mod,Chip/b.mod,Chip/c.mod,Chip/d.mod,Tracked music/x.mod,Tracked music/y.mod,Tracked music/z.it"$'\r'
[ "$(head -1 "$W/report.csv")" = "$header" ] || fail "--report header: $(head -1 "$W/report.csv")"
grep -qxF "$W/ballots/v3.txt,$W/ballots/v3.txt,,counted,\"a ballot file, a voter of its own\",7,x,2,x,10,x,x,x"$'\r' "$W/report.csv" \
  || fail "--report: v3's row:"$'\n'"$(cat "$W/report.csv")"

# One voter's receipt from mail: all four of alice's messages, the one that counted and why.
M=$SCRATCH/mail
python3 "$(dirname "$0")/../support/mail_fixture.py" party "$M" || fail "mail fixture"
mail_rules=(--voters "$M/voters.txt" --deadline "2027-03-01 23:59 +0100")
mkdir "$SCRATCH/cwd" && cd "$SCRATCH/cwd" || exit 1
run "$TALLY" "${mail_rules[@]}" --voter ALICE@example.org "$M/vote.txt" "$M/Maildir" "$M/inbox" "$M/henry.eml" "$M/hand"
expect_status 0 "--voter"
expect_out "alice@example.org: 4 ballots" "--voter: heading"
[ "$(grep -c '^  replaced: .*, sent 2027-03-01 [01][82]:00:00 +0000: replaced by the latest ballot of alice@example.org, sent 2027-03-01 22:00:00 +0000 (.*)$' <<<"$out")" = 2 ] || fail "--voter: two replaced ballots expected:"$'\n'"$out"
grep -q '^  late: .*, sent 2027-03-02 09:00:00 +0100: after the deadline$' <<<"$out" || fail "--voter: the late ballot:"$'\n'"$out"
grep -q '^  counted: .*, sent .*: the latest of 3 messages from alice@example.org by Date$' <<<"$out" \
  || fail "--voter: the counted ballot and why:"$'\n'"$out"
expect_out "Scores as counted (x: no vote; -: not counted):" "--voter: scores heading"
expect_out "    a.mod  10" "--voter: a.mod"
expect_out "    b.mod  5" "--voter: b.mod"
expect_out "    c.mod  x" "--voter: c.mod"
[ -z "$(ls -A "$SCRATCH/cwd")" ] || fail "--voter wrote files: $(ls -A "$SCRATCH/cwd")"
run "$TALLY" --first "${mail_rules[@]}" --voter alice@example.org "$M/vote.txt" "$M/Maildir" "$M/inbox"
expect_status 0 "--voter --first"
grep -q '^  counted: .*: the earliest of 3 messages from alice@example.org by Date$' <<<"$out" \
  || fail "--voter --first:"$'\n'"$out"
expect_out "    a.mod  2" "--voter --first: the mbox's ballot"
run "$TALLY" "${mail_rules[@]}" --voter nobody@example.org "$M/vote.txt" "$M/Maildir"
expect_status 1 "--voter of nobody"
expect_err "nobody@example.org: no ballot from this voter among those given" "--voter of nobody"
finish
