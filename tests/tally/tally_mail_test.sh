#!/usr/bin/env bash
# One voter, one ballot: vexomir-tally straight from a Maildir, an mbox and a saved message made
# by Python's email and mailbox modules (see mail_fixture.py), and the 20-voter example.
source "$(dirname "$0")/../support/organiser.sh"
FIXTURE=$(dirname "$0")/../support/mail_fixture.py

M=$SCRATCH/party
python3 "$FIXTURE" party "$M" || fail "mail fixture"
rules=(--voters "$M/voters.txt" --deadline "2027-03-01 23:59 +0100")
run "$TALLY" --competition "Mail Test" -o "$M/results.txt" --report "$M/report.csv" --verbose "${rules[@]}" \
  "$M/vote.txt" "$M/Maildir" "$M/inbox" "$M/henry.eml" "$M/hand"
expect_status 1 "mail tally"
cat >"$SCRATCH/expected.txt" <<EOT
===============================================================================
                                   Mail Test
                                    Results
===============================================================================

Votes sent by 2027-03-01 23:59 +0100; 5 voters counted.
Ranked by points (the sum of the scores); equal ones share a rank.


Chip
----

 Rank  Points  Votes  Average  Entry
    1      25      4     6.25  b.mod
    2      24      4     6.00  a.mod
    3      23      4     5.75  c.mod


5 ballots counted, 2 rejected, 2 replaced, 2 late, 2 from unknown voters
EOT
expect_same_file "$M/results.txt" "$SCRATCH/expected.txt" "mail tally"
python3 "$FIXTURE" report "$M/report.csv" "$M/expected-report.txt" || fail "mail tally: report"
grep -q 'zed@\|123.partial' "$M/report.csv" "$SCRATCH/.err" && fail "mail tally: a message in Maildir/tmp was read"
for line in "no ballot attached (no vote.txt, nor a file with this ballot's categories, nor one in the mail's text): left out" \
  "two different ballots attached, 'mine.txt' and 'my-friends.txt': left out" \
  "warning: mallory@example.net is not in $M/voters.txt: left out" \
  "warning: sent 2027-03-02 00:30:00 +0100, after the deadline: left out"; do
  grep -qF -- "$line" <<<"$err" || fail "mail tally: stderr lacks [$line]:"$'\n'"$err"
done
grep -qF "$M/inbox (message 2) (alice@example.org): warning: sent 2027-03-01 08:00:00 +0000, replaced by the latest ballot of alice@example.org, sent 2027-03-01 22:00:00 +0000 (" <<<"$err" \
  || fail "mail tally: the replaced ballot is not named with both dates:"$'\n'"$err"

# --first: alice's earliest ballot (in the mbox) counts instead.
run "$TALLY" -o - --first "${rules[@]}" "$M/vote.txt" "$M/Maildir" "$M/inbox" "$M/henry.eml" "$M/hand"
expect_out "    1      25      5     5.00  c.mod" "--first"
expect_out "    2      22      4     5.50  b.mod" "--first"
expect_out "    3      16      4     4.00  a.mod" "--first"
expect_out "5 ballots counted, 2 rejected, 2 replaced, 2 late, 2 from unknown voters" "--first"

# Without a voter list or deadline every sender counts, each with the latest ballot.
run "$TALLY" -o - "$M/vote.txt" "$M/Maildir" "$M/inbox" "$M/henry.eml" "$M/hand"
expect_out "8 ballots counted, 2 rejected, 3 replaced" "no rules"
# Without --verbose the replaced ballots are one line, and each is still in the report.
expect_err "3 ballots replaced by a later one of the same voter (--verbose names each)" "no rules"
grep -q 'replaced by the latest' <<<"$err" && fail "no rules: replaced ballots named one by one:"$'\n'"$err"
expect_out "    1      50      8     6.25  c.mod" "no rules"

# Bad rules are refused before anything is read or written.
for args in "--deadline 2027-13-01" "--deadline yesterday" "--deadline" "--voters $M/none.txt" \
  "--voters /dev/null"; do
  run "$TALLY" -o "$SCRATCH/never.txt" $args "$M/vote.txt" "$M/Maildir"
  expect_status 2 "bad rule '$args'"
  [ ! -e "$SCRATCH/never.txt" ] || fail "bad rule '$args': results written"
done

# 20 voters give [10] to one entry each: 12 pick a, 5 b, 3 c. Their ballots are byte for byte
# the same in each group, and each voter counts.
V=$SCRATCH/twenty
mkdir -p "$V/ballots"
ballot_block Chip "a.mod:[x]" "b.mod:[x]" "c.mod:[x]" >"$V/vote.txt"
for n in $(seq 1 20); do
  if [ "$n" -le 12 ]; then pick=a; elif [ "$n" -le 17 ]; then pick=b; else pick=c; fi
  marks=()
  for e in a b c; do [ "$e" = "$pick" ] && marks+=("$e.mod:[10]") || marks+=("$e.mod:[x]"); done
  ballot_block Chip "${marks[@]}" >"$V/ballots/voter$n.txt"
done
sed 's/\r$//' "$V/ballots/voter1.txt" >"$V/ballots/zz-voter1-lf.txt"  # a mail program took the CRs
run "$TALLY" -o - "$V/vote.txt" "$V/ballots"
expect_status 0 "twenty voters"
expect_out "    1     130     13    10.00  a.mod" "twenty voters"
expect_out "    2      50      5    10.00  b.mod" "twenty voters"
expect_out "    3      30      3    10.00  c.mod" "twenty voters"
expect_out "21 ballots counted, 0 rejected" "twenty voters"
expect_err "$V/ballots/zz-voter1-lf.txt: warning: the same votes as $V/ballots/voter1.txt: both counted, as identical votes are normal" "twenty voters"
[ "$(grep -c 'the same votes as' <<<"$err")" -eq 18 ] || fail "twenty voters: identical votes not all reported:"$'\n'"$err"
rm "$V/ballots/zz-voter1-lf.txt"
run "$TALLY" -o - "$V/vote.txt" "$V/ballots"
expect_out "    1     120     12    10.00  a.mod" "twenty voters"
finish
