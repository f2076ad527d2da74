#!/usr/bin/env bash
# vexomir-ballot check --entrants: an entrant's handle planted in each text a module has (file
# name, title, artist, message, sample and instrument names, one name spread over two samples),
# addresses and URLs nobody listed, a folder without any, and what it must never do: change files.
source "$(dirname "$0")/../support/organiser.sh"
export LC_ALL=C.UTF-8

D=$SCRATCH/party
mkdir -p "$D/Chip" "$D/Tracked"
texts() { "$MODWRITER" texts "$@" || fail "modwriter texts $1"; }
tone "$D/Chip/clean.mod" "Clean Song" 440
texts "$D/Chip/title.it" --title "by DJ-BLIP" --sample "plain"
texts "$D/Chip/artist.it" --title "Song" --artist "Bob Smith"
texts "$D/Chip/message.it" --message $'hello\nmail me at someone@example.net\nor see www.example.net/~me' --sample "s"
texts "$D/Chip/samples.it" --sample "kick" --sample "greets to dj" --sample "blip and all"
texts "$D/Chip/instruments.it" --sample "s" --instrument "lead" --instrument "made by BOB@example.org"
tone "$D/Tracked/djblip-tune.mod" "Quiet" 550
tone "$D/Tracked/mod-title.mod" "dj blip 2027" 660
run "$BALLOT" make "$D"
expect_status 0 "make the folder"
cat >"$SCRATCH/entrants.txt" <<'EOT'
# one entrant a line: handles, names, addresses
Dj-Blip, Bob Smith, bob@example.org

Nobody Here
EOT
before=$(cd "$D" && find . -type f -printf '%p %s %T@\n' | sort && find . -type f -exec sha1sum {} + | sort)

run "$BALLOT" check --entrants "$SCRATCH/entrants.txt" "$D"
expect_status 1 "hits"
who="entrant 'Dj-Blip' (line 2)"
for line in \
  "$D/Chip/title.it: title 'by DJ-BLIP': $who" \
  "$D/Chip/artist.it: artist 'Bob Smith': $who as 'Bob Smith'" \
  "$D/Chip/message.it: message line 2 'mail me at someone@example.net': an e-mail address" \
  "$D/Chip/message.it: message line 3 'or see www.example.net/~me': a URL" \
  "$D/Chip/samples.it: sample 2 to sample 3 'greets to dj | blip and all': $who" \
  "$D/Chip/instruments.it: instrument 2 'made by BOB@example.org': $who as 'bob@example.org'" \
  "$D/Chip/instruments.it: instrument 2 'made by BOB@example.org': an e-mail address" \
  "$D/Tracked/djblip-tune.mod: file name 'djblip-tune.mod': $who" \
  "$D/Tracked/mod-title.mod: title 'dj blip 2027': $who"; do
  expect_err "$line" "anonymity hit"
done
[ "$(grep -c ": $who\|: an e-mail address\|: a URL" <<<"$err")" = 9 ] \
  || fail "anonymity: 9 hits expected, stderr was:"$'\n'"$err"
grep -q "clean.mod" <<<"$err" && fail "anonymity: the clean module was reported:"$'\n'"$err"
expect_out "anonymity: 9 hits in 7 of 8 entries" "anonymity summary"
expect_out "8 entries: 8 load, 0 missing, 0 do not load" "the usual check runs too"
after=$(cd "$D" && find . -type f -printf '%p %s %T@\n' | sort && find . -type f -exec sha1sum {} + | sort)
[ "$before" = "$after" ] || fail "the check changed files:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"

# A folder without any of them: status 0.
C=$SCRATCH/clean
mkdir -p "$C/Chip"
tone "$C/Chip/one.mod" "First" 440
texts "$C/Chip/two.it" --title "Second" --artist "Anonymous" --message "no names here" --sample "bass" --instrument "lead"
run "$BALLOT" make "$C"
run "$BALLOT" check --entrants "$SCRATCH/entrants.txt" "$C"
expect_status 0 "no hits"
expect_out "anonymity: 0 hits in 0 of 2 entries" "no hits"

# An entrants file that cannot be read or names nobody stops the check.
printf '# nobody\n\n , \n' >"$SCRATCH/empty.txt"
run "$BALLOT" check --entrants "$SCRATCH/empty.txt" "$C"
expect_status 2 "entrants file naming nobody"
expect_err "$SCRATCH/empty.txt: names no entrant (one a line: handles, names and addresses, separated by commas)" "entrants naming nobody"
run "$BALLOT" check --entrants "$SCRATCH/missing.txt" "$C"
expect_status 2 "missing entrants file"
finish
