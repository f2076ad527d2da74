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
  "$D/Chip/title.it: title: $who: 'by DJ-BLIP'" \
  "$D/Chip/artist.it: artist: $who as 'Bob Smith': 'Bob Smith'" \
  "$D/Chip/message.it: message line 2: an e-mail address: 'mail me at someone@example.net'" \
  "$D/Chip/message.it: message line 3: a URL: 'or see www.example.net/~me'" \
  "$D/Chip/samples.it: samples 2-3: $who: 'greets to dj | blip and all'" \
  "$D/Chip/instruments.it: instrument 2: $who as 'bob@example.org': 'made by BOB@example.org'" \
  "$D/Chip/instruments.it: instrument 2: an e-mail address: 'made by BOB@example.org'" \
  "$D/Tracked/djblip-tune.mod: file name: $who: 'djblip-tune.mod'" \
  "$D/Tracked/mod-title.mod: title: $who: 'dj blip 2027'"; do
  expect_err "$line" "anonymity hit"
done
[ "$(grep -c ": $who\|: an e-mail address\|: a URL" <<<"$err")" = 9 ] \
  || fail "anonymity: 9 hits expected, stderr was:"$'\n'"$err"
grep -q "clean.mod" <<<"$err" && fail "anonymity: the clean module was reported:"$'\n'"$err"
expect_out "anonymity: 9 hits in 7 of 8 entries" "anonymity summary"
expect_out "8 entries: 8 load, 0 missing, 0 do not load" "the usual check runs too"
after=$(cd "$D" && find . -type f -printf '%p %s %T@\n' | sort && find . -type f -exec sha1sum {} + | sort)
[ "$before" = "$after" ] || fail "the check changed files:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"

# Texts as their trackers wrote them: a Windows-1252 "ö" in an IT sample name (libopenmpt reads
# IT as CP437), UTF-8 in a title and a message, accents against a name without them, a name
# from the last sample into the first instrument, 31 sample lines of one handle, a bare domain
# with a path; and three-letter handles that the texts hold only inside words.
E=$SCRATCH/encoded
mkdir -p "$E/Chip"
texts "$E/Chip/cp1252.it" --sample "$(printf 'by Bj\xf6rn')"
texts "$E/Chip/utf8.it" --title "$(printf 'M\xc3\xbcller')" --message "$(printf 'greets\rto J\xc3\xb6rg!')"
texts "$E/Chip/split.it" --sample "kick" --sample "greets dj" --instrument "blip" --instrument "lead"
lines=(); for n in $(seq -w 1 31); do lines+=(--sample "MUSIC BY REG & ZBB $n"); done
texts "$E/Chip/lines.it" "${lines[@]}"
texts "$E/Chip/bare-url.it" --message "hear more: soundcloud.com/someone"
texts "$E/Chip/inside.it" --sample "Original format" --sample "the funny part" --sample "in space" --sample "such a long time!"
run "$BALLOT" make "$E"
expect_status 0 "make the encoded folder"
cat >"$SCRATCH/encoded-entrants.txt" <<'EOT'
Bjorn
Muller
Jorg
Dj-Blip
Reg
Mat, Art, Ace, Tim
EOT
run "$BALLOT" check --entrants "$SCRATCH/encoded-entrants.txt" "$E"
expect_status 1 "encoded hits"
for line in \
  "$E/Chip/cp1252.it: sample 1: entrant 'Bjorn' (line 1): 'by Bj\xc3\xb6rn'" \
  "$E/Chip/utf8.it: title: entrant 'Muller' (line 2): 'M\xc3\xbcller'" \
  "$E/Chip/utf8.it: message line 2: entrant 'Jorg' (line 3): 'to J\xc3\xb6rg!'" \
  "$E/Chip/split.it: sample 2 to instrument 1: entrant 'Dj-Blip' (line 4): 'greets dj | blip'" \
  "$E/Chip/lines.it: samples 1-31: entrant 'Reg' (line 5) x31: 'MUSIC BY REG & ZBB 01'" \
  "$E/Chip/bare-url.it: message line 1: a URL: 'hear more: soundcloud.com/someone'"; do
  expect_err "$(printf "$line")" "decoded, folded, grouped"
done
grep -q "inside.it: .*: entrant" <<<"$err" && fail "a three-letter handle found inside a word:"$'\n'"$err"
expect_out "anonymity: 6 hits in 5 of 6 entries" "encoded summary"

# The cleared pairs: exit 0 once every hit is cleared; a pair that clears nothing and an entry
# not on the ballot are warnings; a name that is nobody's stops the check.
cat >"$SCRATCH/allow.txt" <<'EOT'
# cleared with the entrants
Chip/cp1252.it: Bjorn
chip/UTF8.it: Muller
Chip/utf8.it: jörg
Chip/split.it: dj blip
Chip/lines.it: Reg
Chip/bare-url.it: URL
Chip/inside.it: Mat
Chip/gone.it: Reg
EOT
run "$BALLOT" check --entrants "$SCRATCH/encoded-entrants.txt" --allow "$SCRATCH/allow.txt" "$E"
expect_status 0 "every hit cleared"
expect_out "anonymity: 0 hits in 0 of 6 entries, 6 cleared by $SCRATCH/allow.txt" "cleared summary"
expect_err "$SCRATCH/allow.txt:8: warning: clears nothing: nothing of it is found in that entry" "a pair clearing nothing"
expect_err "$SCRATCH/allow.txt:9: warning: 'chip/gone.it' is no entry of the ballot" "a pair of no entry"
grep -v '^Chip/lines.it' "$SCRATCH/allow.txt" >"$SCRATCH/allow-less.txt"
run "$BALLOT" check --entrants "$SCRATCH/encoded-entrants.txt" --allow "$SCRATCH/allow-less.txt" "$E"
expect_status 1 "one hit left uncleared"
expect_out "anonymity: 1 hit in 1 of 6 entries, 5 cleared by $SCRATCH/allow-less.txt" "one uncleared"
printf 'Chip/lines.it: Nobody\n' >"$SCRATCH/allow-bad.txt"
run "$BALLOT" check --entrants "$SCRATCH/encoded-entrants.txt" --allow "$SCRATCH/allow-bad.txt" "$E"
expect_status 2 "an allowed name that is nobody's"
expect_err "$SCRATCH/allow-bad.txt:1: 'Nobody' is no entrant's name, nor \"e-mail address\" or \"URL\"" "nobody's name"
run "$BALLOT" check --allow "$SCRATCH/allow.txt" "$E"
expect_status 2 "--allow without --entrants"

# The tests' real modules with their entrants: every hit names one of the five authors (the
# expected lines), none of the twelve handles found inside words.
R=$SCRATCH/real
mkdir -p "$R/Tecnoballz" "$R/Tuxmath" "$R/Circus"
for f in "$MUSICS"/*.mod; do b=$(basename "$f"); cp "$f" "$R/Tecnoballz/${b/_from_/_}"; done
cp "$DEPS"/tuxmath-data/root/usr/share/tuxmath/sounds/*.mod "$R/Tuxmath/"
cp "$DEPS"/circuslinux-data/root/usr/share/games/circuslinux/data/music/*.mod "$R/Circus/"
run "$BALLOT" make --no-levels "$R"
expect_status 0 "make the real folder"
run "$BALLOT" check --entrants "$(dirname "$0")/real-entrants.txt" "$R"
expect_status 1 "the real modules' authors"
grep "^$R/" <<<"$err" | grep -v ": warning: " | sed "s|^$R/||" >"$SCRATCH/real-hits.txt"
expect_same_file "$SCRATCH/real-hits.txt" "$(dirname "$0")/expected/real-anonymity.txt" "hits in the real modules"
expect_out "anonymity: 38 hits in 22 of 23 entries" "real summary"
run "$BALLOT" check --entrants "$(dirname "$0")/real-entrants.txt" --allow "$(dirname "$0")/real-allow.txt" "$R"
expect_status 0 "the real modules, every author cleared"
expect_out "anonymity: 0 hits in 0 of 23 entries, 38 cleared by $(dirname "$0")/real-allow.txt" "real, cleared"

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
