#!/usr/bin/env bash
# Handing the ballot in, in the real window. The mail button and M save the ballot and give it
# to the desktop's xdg-email attached (a recording one here); an xdg-email that fails leads to a
# mailto: link whose text carries the ballot, which vexomir-tally counts once a mail program has
# made a mail of it. C and Ctrl+C put the ballot on the clipboard: xclip reads it back and the
# tally counts it pasted into a mail. Under Wine (VEXOMIR_EXE) the mail part is windows/mapi.sh's.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init
vx_recorder
: "${TALLY:?the tally (ctest sets it)}"
MAIL_FROM_TEXT=$SOURCE_DIR/tests/support/mail_from_text.py

# xdg-email as a desktop has it, recording: its arguments ($WORK/email.N, NUL after each) and the
# attached file as it was then ($WORK/email.N.attached); it exits with $WORK/email.status.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/xdg-email" <<RECORD
#!/bin/sh
n=\$(ls "$WORK" | grep -c '^email\.[0-9]*\$')
previous=
for argument in "\$@"; do
    [ "\$previous" = --attach ] && cp "\$argument" "$WORK/email.\$n.attached"
    previous=\$argument
done
printf '%s\0' "\$@" >"$WORK/tmp.email" && mv "$WORK/tmp.email" "$WORK/email.\$n"
exit \$(cat "$WORK/email.status" 2>/dev/null || echo 0)
RECORD
chmod +x "$WORK/bin/xdg-email"
emailed() { [ -e "$WORK/email.$1" ]; }
key() { xdotool key "$@"; }



vx_folder handin
vx_tone Chip/a.mod Alpha 440
vx_tone Chip/b.mod Beta 660
vx_block Chip "a.mod:[x]" "b.mod:[x]"
cp "$folder/vote.txt" "$WORK/sent-vote.txt"
vx_start PATH="$WORK/bin:$PATH"
vx_park
vx_wait vx_painted
vx_info "$WORK/normal.ppm"

# The mail button: the vote just given is in the file xdg-email is handed.
vx_click score7
vx_click mail
vx_wait emailed 0
python3 - "$WORK/email.0" "Votes for $COMPETITION_NAME" "$(realpath "$folder")/vote.txt" "$ORGANISER_EMAIL" <<'PY' \
    || fail "xdg-email was not given the mail: $(tr '\0' ' ' <"$WORK/email.0")"
import sys
got = open(sys.argv[1], encoding="utf-8", newline="").read().split("\0")[:-1]
subject, path, address = sys.argv[2:]
want = ["--utf8", "--subject", subject, "--body", "My ballot, vote.txt, is attached.",
        "--attach", path, address]
assert got == want, f"{got} != {want}"
PY
grep -q '^a.mod: *\[7\]' "$WORK/email.0.attached" || fail "the file attached lacks the vote just given"
vx_tallied "$WORK/email.0.attached" a.mod 1 7 1
vx_opened 0 && fail "a mailto: link was opened beside xdg-email: $(cat "$WORK/opened.0")"
vx_park
vx_wait vx_info_not "$WORK/normal.ppm"     # the notice says to check the attachment
grep -q 'Mail opened' "$folder.log.err" && fail "a mail that opened was reported on stderr"

vx_close

# xdg-email fails (3: no way to open the mail): M opens the link carrying the ballot, with the
# votes just given; the tally counts the mail a mail program makes of it.
echo 3 >"$WORK/email.status"
vx_start PATH="$WORK/bin:$PATH"
vx_park
vx_wait vx_painted
key 2     # a.mod's 7 becomes 2
key Right
key 9
key m
vx_wait emailed 1
vx_wait vx_opened 0
python3 "$MAIL_FROM_TEXT" link "$WORK/opened.0" "$WORK/link.eml" "voter@example.org" \
    || fail "not a mailto: link: $(cat "$WORK/opened.0")"
grep -q '^To: '"$ORGANISER_EMAIL"'$' "$WORK/link.eml" || fail "the link is not to $ORGANISER_EMAIL: $(cat "$WORK/opened.0")"
vx_tallied "$WORK/link.eml" b.mod 1 9 1
vx_tallied "$WORK/link.eml" a.mod 2 2 1

# C: the clipboard holds the ballot as saved, which counts pasted into a mail.
key c
vx_wait vx_clipboard_has '^b.mod: *\[9\]'
[ "$(tr -d '\r' <"$folder/vote.txt")" = "$(cat "$WORK/clip.txt")" ] \
    || fail "the clipboard is not the ballot:"$'\n'"$(cat "$WORK/clip.txt")"
python3 "$MAIL_FROM_TEXT" text "$WORK/clip.txt" "$WORK/pasted.eml" "voter@example.org" || fail "no mail made"
vx_tallied "$WORK/pasted.eml" b.mod 1 9 1
# Ctrl+C after another vote: the clipboard follows it; Ctrl with a digit still votes nothing.
key 4
key ctrl+5
key ctrl+c
vx_wait vx_clipboard_has '^b.mod: *\[4\]'
vx_close

# A category named beyond ASCII (Windows-1252 in the ballot): the link's text and the clipboard
# carry it in UTF-8, and the tally still counts the ballot.
vx_folder "eight-bit"
category=$(printf 'M\xfcller')
vx_tone "$category/a.mod" Alpha 440
vx_block "$category" "a.mod:[x]"
cp "$folder/vote.txt" "$WORK/sent-vote.txt"
rm -f "$WORK"/opened.*
vx_start PATH="$WORK/bin:$PATH"
vx_park
vx_wait vx_painted
key 6 m
vx_wait vx_opened 0
python3 "$MAIL_FROM_TEXT" link "$WORK/opened.0" "$WORK/eight-bit.eml" "voter@example.org" || fail "no mail made"
grep -q 'charset="utf-8"' "$WORK/eight-bit.eml" || fail "the mail is not in UTF-8"
vx_tallied "$WORK/eight-bit.eml" a.mod 1 6 1
key c
vx_wait vx_clipboard_has "^- Category M$(printf '\xc3\xbc')ller -"
python3 "$MAIL_FROM_TEXT" text "$WORK/clip.txt" "$WORK/eight-bit-pasted.eml" voter@example.org || fail "no mail made"
vx_tallied "$WORK/eight-bit-pasted.eml" a.mod 1 6 1
vx_close

# A shuffled folder: the mail's text names the voter's own order, in the attached mail and in
# the link carrying the ballot, and the tally's order effect takes the ballot with it.
vx_folder shuffled
vx_tone Chip/a.mod Alpha 440
vx_tone Chip/b.mod Beta 660
vx_tone Chip/c.mod Gamma 550
vx_block Chip "a.mod:[x]" "b.mod:[x]" "c.mod:[x]"
printf 'order shuffled\n' >"$folder/shuffle.txt"
mkdir -p "$WORK/shuffled-master"
cp "$folder/vote.txt" "$folder/shuffle.txt" "$WORK/shuffled-master/"
rm -f "$WORK"/opened.* "$WORK"/email.[0-9]*
echo 0 >"$WORK/email.status"
vx_start PATH="$WORK/bin:$PATH" VEXOMIR_TEST_ORDER_SEED=3
vx_park
vx_wait vx_painted
key 8 m
vx_wait emailed 0
order=$(python3 - "$folder/play-order.txt" <<'PY'
import sys
heard = [line.strip().split("/")[-1] for line in open(sys.argv[1]) if line.strip() and not line.startswith("#")]
print(" ".join(str("abc".index(name[0]) + 1) for name in heard))
PY
) || fail "play-order.txt cannot be read: $(cat "$folder/play-order.txt")"
[ "${order%% *}" != 1 ] || fail "seed 3 drew $order, first heard as first on the ballot: the case shows nothing"
tr '\0' '\n' <"$WORK/email.0" | grep -qx "Play order: $order" \
    || fail "the attached mail's text does not name the order $order: $(tr '\0' ' ' <"$WORK/email.0")"
vx_close
echo 3 >"$WORK/email.status"   # again, with the order kept: the link carries it instead
vx_start PATH="$WORK/bin:$PATH"
vx_park
vx_wait vx_painted
key m
vx_wait vx_opened 0
python3 "$MAIL_FROM_TEXT" link "$WORK/opened.0" "$WORK/shuffled.eml" "voter@example.org" || fail "no mail made"
LC_ALL=C.UTF-8 "$TALLY" -o "$WORK/shuffled-results.txt" --order-effect "$WORK/order.csv" \
    "$WORK/shuffled-master/vote.txt" "$WORK/shuffled.eml" 2>"$WORK/order.err" \
    || fail "the tally failed on the shuffled mail: $(cat "$WORK/order.err")"
grep -q 'no play order' "$WORK/order.err" && fail "the link's text names no play order: $(cat "$WORK/order.err")"
# The 8 went to the first piece heard, not the ballot's first: the effect has it at position 1.
grep -q '^position,Chip,1,1,8.00,' "$WORK/order.csv" \
    || fail "the order effect does not place the vote by the order $order: $(cat "$WORK/order.csv")"
vx_close

# No xdg-email, and no opener: the window says the mail could not be opened, as before.
vx_folder none-at-all
vx_tone Chip/a.mod Alpha 440
vx_block Chip "a.mod:[x]"
vx_start PATH=/nonexistent
vx_park
vx_wait vx_painted
key m
vx_wait grep -q "The desktop could not open a mail to $ORGANISER_EMAIL" "$folder.log.err"
vx_close
echo "handin: xdg-email gets vote.txt attached, a failing one leads to the link carrying the ballot, the clipboard holds it, the tally counts each"
