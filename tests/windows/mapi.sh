#!/usr/bin/env bash
# vexomir.exe's hand-in under Wine. A recording Simple MAPI client (recording_mapi.dll),
# registered as the default mail client, is handed the mail: the organiser as the recipient,
# the subject, vote.txt by its full path holding the vote just given, shown to the voter
# (MAPI_DIALOG); a mail the voter cancels opens nothing else. A client that fails, no client
# registered at all, and Wine's own (winemapi.dll, which drops attachments) lead to the mailto:
# link whose text carries the ballot, which the tally counts. C puts the ballot on the
# clipboard, which Wine shares with X: xclip reads it back, and it counts pasted into a mail.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init
vx_recorder
: "${RECORDING_MAPI:?the recording client (ctest sets it)}" "${TALLY:?the tally (ctest sets it)}"
MAIL_FROM_TEXT=$SOURCE_DIR/tests/support/mail_from_text.py
wine_run() { "$(dirname "$0")/wine-run.sh" "$@"; }
windows_path() { wine_run winepath -w "$1" 2>/dev/null | tr -d '\r'; }
key() { xdotool key "$@"; }

# The default mail client, as a mail program's installer registers it. The prefix's own (Wine's
# winemapi.dll, which drops attachments) is put back at the end, for the other tests.
mail_key='HKLM\Software\Clients\Mail'
wine_client=$(wine_run reg query "$mail_key" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
register_client() {
    wine_run reg add "$mail_key" /ve /d Recorder /f >/dev/null 2>&1 \
        && wine_run reg add "$mail_key\Recorder" /v DLLPath /d "$(windows_path "$RECORDING_MAPI")" /f >/dev/null 2>&1 \
        || fail "the mail client could not be registered"
}
no_client() { wine_run reg delete "$mail_key" /ve /f >/dev/null 2>&1; }
wine_own_client() {
    wine_run reg delete "$mail_key\Recorder" /f >/dev/null 2>&1
    if [ -n "$wine_client" ]; then wine_run reg add "$mail_key" /ve /d "$wine_client" /f >/dev/null 2>&1; else no_client; fi
}
xsession_defer wine_own_client


export VEXOMIR_MAPI_RECORD
recorded() { [ -e "$WORK/mapi.$1" ]; }

register_client
vx_folder mapi
vx_tone Chip/a.mod Alpha 440
vx_tone Chip/b.mod Beta 660
vx_block Chip "a.mod:[x]" "b.mod:[x]"
cp "$folder/vote.txt" "$WORK/sent-vote.txt"
VEXOMIR_MAPI_RECORD=$(windows_path "$WORK")\\mapi.0
vx_start
vx_park
vx_wait vx_painted
vx_info "$WORK/normal.ppm"
vx_click score7
vx_click mail
vx_wait recorded 0
expected=$(printf '%s\n' "flags=9" "window=yes" "subject=Votes for $COMPETITION_NAME" \
    "text=My ballot, vote.txt, is attached." "to=1 $ORGANISER_EMAIL SMTP:$ORGANISER_EMAIL" \
    "file=$(windows_path "$folder/vote.txt")" "name=vote.txt")
[ "$(cat "$WORK/mapi.0")" = "$expected" ] \
    || fail "the mail client was given:"$'\n'"$(cat "$WORK/mapi.0")"$'\n'"instead of:"$'\n'"$expected"
grep -q '^a.mod: *\[7\]' "$WORK/mapi.0.attached" || fail "the file attached lacks the vote just given"
vx_tallied "$WORK/mapi.0.attached" a.mod 1 7 1
vx_park
vx_wait vx_info_not "$WORK/normal.ppm"   # "Mail opened with vote.txt attached"
vx_opened 0 && fail "a mailto: link was opened beside the mail client: $(cat "$WORK/opened.0")"
vx_close

# The voter closes the client's mail unsent (MAPI_USER_ABORT): the window says so, and no link
# opens instead. Once Wine's processes have all ended, nothing was opened.
VEXOMIR_MAPI_RECORD=$(windows_path "$WORK")\\mapi.abort
vx_start VEXOMIR_MAPI_RESULT=1
vx_park
vx_wait vx_painted
vx_info "$WORK/before-abort.ppm"
key m
vx_wait recorded abort
vx_park
vx_wait vx_info_not "$WORK/before-abort.ppm"
vx_close
timeout 60 wineserver -w || fail "Wine's processes did not end"
vx_opened 0 && fail "a link was opened after the mail was cancelled: $(cat "$WORK/opened.0")"

# The client fails (MAPI_E_FAILURE): M opens the link carrying the ballot, with the votes
# just given; the tally counts the mail made of it.
VEXOMIR_MAPI_RECORD=$(windows_path "$WORK")\\mapi.1
vx_start VEXOMIR_MAPI_RESULT=2
vx_park
vx_wait vx_painted
key 2 Right 9 m
vx_wait recorded 1
vx_wait vx_opened 0
vx_ballot_link "$WORK/opened.0" "$folder/vote.txt"
python3 "$MAIL_FROM_TEXT" link "$WORK/opened.0" "$WORK/link.eml" voter@example.org || fail "no mail made"
vx_tallied "$WORK/link.eml" b.mod 1 9 1
vx_tallied "$WORK/link.eml" a.mod 2 2 1

# C: the clipboard holds the ballot, which counts pasted into a mail.
key c
vx_wait vx_clipboard_has '^b.mod: *\[9\]'
[ "$(tr -d '\r' <"$folder/vote.txt")" = "$(tr -d '\r' <"$WORK/clip.txt")" ] \
    || fail "the clipboard is not the ballot:"$'\n'"$(cat "$WORK/clip.txt")"
python3 "$MAIL_FROM_TEXT" text "$WORK/clip.txt" "$WORK/pasted.eml" voter@example.org || fail "no mail made"
vx_tallied "$WORK/pasted.eml" b.mod 1 9 1
vx_close

# No mail client registered, then Wine's own (which would drop the file): the mail button opens
# the link carrying the ballot.
no_client
VEXOMIR_MAPI_RECORD=$(windows_path "$WORK")\\mapi.2
vx_start
vx_park
vx_wait vx_painted
vx_click score4
vx_click mail
vx_wait vx_opened 1
vx_ballot_link "$WORK/opened.1" "$folder/vote.txt"
grep -q '^a.mod: *\[4\]' "$folder/vote.txt" || fail "the mail was not saved first"
vx_close
[ -n "$wine_client" ] || fail "the prefix has no mail client of Wine's own"
wine_own_client
vx_start
vx_park
vx_wait vx_painted
vx_click score5
vx_click mail
vx_wait vx_opened 2
vx_ballot_link "$WORK/opened.2" "$folder/vote.txt"
vx_close
recorded 2 && fail "the recording client was called though it is not registered"
echo "mapi: the registered client gets vote.txt attached, a failing one and none lead to the link carrying the ballot, the clipboard holds it, the tally counts each"
