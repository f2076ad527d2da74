#!/usr/bin/env bash
# vexomir.exe under Wine, what only Windows has: the window is borderless, 464 x 481 at the
# top-left and titled "Vexomir" under a window manager; the close mark and the window manager's
# close save the marks; the session's end saves them once (WM_ENDSESSION, then the process is
# ended, or closed later without a second save); a vote.txt with the read-only attribute is
# refused with the message; the vote file is saved before the desktop opens it, and the mail
# opens, and a start.exe planted in the folder never runs; a prefix that cannot open text files
# shows the notice; without a ballot none is made.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init wm
: "${END_SESSION:?}"

ballot() {
    vx_tone Chip/a.mod Alpha 440
    vx_tone Chip/b.mod Bravo 440
    vx_block Chip "a.mod:[x]" "b.mod:[5]"
}
# Track a gets 7, b 10: the marks every save must hold.
vote() {
    local button
    for button in score7 next score10; do vx_click "$button"; done
    vx_park
    vx_wait vx_check lit:score10
}
saved_marks() {
    grep -q '^a.mod: *\[7\]' "$folder/vote.txt" && grep -q '^b.mod: *\[10\]' "$folder/vote.txt"
}
# The program's stderr, its lines ended the Windows way.
errors() { tr -d '\r' <"$folder.log.err"; }
frame_is_none() { xprop -id "$vx_window" _NET_FRAME_EXTENTS | grep -q '= 0, 0, 0, 0$'; }

for method in close-mark window-manager end-session end-session-then-close; do
    vx_folder "$method"
    ballot
    vx_start
    if [ "$method" = close-mark ]; then
        vx_wait frame_is_none
        [ "$(xsession_geometry "$vx_window")" = "0 0 464 481" ] \
            || fail "window at $(xsession_geometry "$vx_window"), not 0 0 464 481"
    fi
    vx_park
    vx_wait vx_painted
    vote
    case $method in
    close-mark) vx_click close ;;
    window-manager) wmctrl -c Vexomir || fail "wmctrl found no window" ;;
    end-session) "$(dirname "$0")/wine-run.sh" "$END_SESSION" terminate || fail "end_session failed" ;;
    end-session-then-close)
        "$(dirname "$0")/wine-run.sh" "$END_SESSION" || fail "end_session failed"
        saved_marks || fail "$method: not saved at the session's end: $(cat "$folder/vote.txt")"
        # A vote after the session's end is not saved over the ballot it ended with.
        vx_click score1
        vx_wait vx_check lit:score1
        vx_click close ;;
    esac
    vx_wait_exit
    case $method in
    # Ended from outside after the session's save. Wine hands TerminateProcess's code (3) to
    # the Unix side only sometimes (0 since the music layer keeps threads of its own): a
    # program that ends by itself after WM_ENDSESSION is caught by end-session-then-close.
    end-session) [ "$vx_status" = 3 ] || [ "$vx_status" = 0 ] || fail "$method: exit status $vx_status" ;;
    *) [ "$vx_status" = 0 ] || fail "$method: exit status $vx_status" ;;
    esac
    saved_marks || fail "$method: wrong marks: $(cat "$folder/vote.txt")"
done

# The read-only attribute: said from the start, the file left as it was at the close.
vx_folder read-only
ballot
cp "$folder/vote.txt" "$folder.orig"
(cd "$folder" && "$(dirname "$0")/wine-run.sh" attrib +r vote.txt) || fail "attrib +r failed"
(cd "$folder" && "$(dirname "$0")/wine-run.sh" attrib vote.txt) | grep -q '^[A-Z ]*R[A-Z ]* [A-Z]:' \
    || fail "attrib +r did not set the attribute"
vx_start
vx_park
vx_wait vx_painted
[ "$(errors | head -1)" = "vexomir: vote.txt is read-only: votes cannot be saved" ] \
    || fail "read-only: stderr was '$(vx_stderr)'"
vote
# The close that cannot save keeps the window once and says why; the next one closes.
vx_click close
vx_wait eval "errors | grep -qx 'vexomir: vote.txt was not saved: File is read-only'"
kill -0 "$vx_pid" || fail "read-only: the window closed on a failed save"
vx_click close
vx_wait_exit
[ "$vx_status" = 1 ] || fail "read-only: exit status $vx_status after a failed save"
cmp -s "$folder/vote.txt" "$folder.orig" || fail "read-only: the ballot was changed"
[ "$(ls -A "$folder")" = "$(printf 'Chip\nvote.txt')" ] || fail "read-only: files left: $(ls -A "$folder")"

vx_recorder
# No ballot: the vote-file button does nothing, the mail still opens, none is made.
vx_folder none
vx_start
vx_park
vx_wait vx_painted
vx_click votefile
vx_click mail
vx_wait vx_opened 0
vx_mail_link "$WORK/opened.0"    # without a ballot, no body
vx_close
vx_opened 1 && fail "none: something else was opened: $(cat "$WORK/opened.1")"
[ -e "$folder/vote.txt" ] && fail "none: a vote file was made"

# A start.exe planted in the voting folder, which a request for a "start" program runs (shown
# first): neither button runs it, the vote file is saved before it opens, the mail opens. A
# burst of clicks opens the file for each (Windows' ShellExecuteA starts every request), and
# every save in it works while the opener reads the file.
vx_folder planted
ballot
cp "$PLANTED_START" "$folder/start.exe"
planted_ran() { [ -e "$folder/planted.mark" ]; }
result=$(cd "$folder" && "$(dirname "$0")/wine-run.sh" "$SHELL_START" vote.txt | tr -d '\r')
[ "${result:-0}" -gt 32 ] && xsession_poll 30 planted_ran \
    || fail "the planted start.exe does not run when asked for: the case is not shown"
rm -f "$folder/planted.mark" "$WORK"/opened.*
vx_opens_vote_file_and_mail planted
vx_move votefile
xdotool click --repeat 8 --delay 60 1
vx_wait vx_opened 9
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "burst: exit status $vx_status"
errors | grep -q "not saved" && fail "burst: a save failed: $(vx_stderr)"
n=2
while vx_opened $n; do
    [ "$(sed 's|^file://||' "$WORK/opened.$n")" = "$(realpath "$folder")/vote.txt" ] \
        || fail "burst: opened $(cat "$WORK/opened.$n")"
    n=$((n + 1))
done
saved_marks_start() { grep -q '^a.mod: *\[7\]' "$folder/vote.txt"; }
saved_marks_start || fail "burst: the ballot lost its vote: $(cat "$folder/vote.txt")"
planted_ran && fail "planted: the start.exe in the folder ran: $(cat "$folder/planted.mark")"

# A prefix in which text files have no application: the window says the file could not be
# opened, and where; the mail still opens. The association is put back for the tests after.
txt_association() { "$(dirname "$0")/wine-run.sh" reg "$@" >/dev/null 2>&1; }
restore_association() {
    txt_association add 'HKCR\.txt' /ve /d txtfile /f
    txt_association add 'HKCR\txtfile\shell\open\command' /ve /d 'C:\windows\system32\winebrowser.exe "%1"' /f
}
xsession_defer restore_association
txt_association delete 'HKCR\.txt' /f && txt_association delete 'HKCR\txtfile' /f \
    || fail "no association: the .txt association could not be removed"
txt_association query 'HKCR\.txt' && fail "no association: .txt is still associated: the case is not shown"
vx_folder no-association
ballot
rm -f "$WORK"/opened.*
vx_start
vx_park
vx_wait vx_painted
vx_click votefile
vote_file=$("$(dirname "$0")/wine-run.sh" winepath -w "$folder/vote.txt" 2>/dev/null | tr -d '\r')
notice_shown() { errors | grep -qxF "vexomir: The desktop could not open the file $vote_file"; }
xsession_poll 30 notice_shown || fail "no association: stderr was '$(vx_stderr)'"
vx_click mail
vx_wait vx_opened 0
vx_handed_in "$WORK/opened.0" "$folder/vote.txt"
vx_close
# A folder whose name has a letter of the ANSI code page beyond ASCII: the notice's path shows
# it as the category line shows the same letters of the ballot.
vx_umlaut_start no-association
vx_click votefile
vote_file=$("$(dirname "$0")/wine-run.sh" winepath -w "$folder/vote.txt" 2>/dev/null | tr -d '\r')
xsession_poll 30 notice_shown || fail "no association, M\xfcller: stderr was '$(vx_stderr)'"
# Wine smooths the font's edges, one way on the notice's black and another on the well: a few
# pixels of the six letters differ (21 of 768), where the UTF-8 bytes drawn would differ in most.
vx_notice_shows_path "$vote_file" "no association" 40
vx_close
echo "session: borderless window, every close and the session's end save once, read-only refused, hand-over without start, a prefix without a .txt association"
