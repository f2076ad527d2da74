#!/usr/bin/env bash
# The two hand-overs to the desktop through real xdg-open and a recording default application:
# the vote-file command saves before the file opens, the mail command opens a mailto: link to
# the build's address; without a ballot only the mail command does anything. A burst of clicks
# opens once. Without xdg-open the window says what could not be opened, with its path or
# address.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init
vx_recorder
unset XCOMPOSEFILE


vx_folder ballot
vx_tone Mix/a.mod Alpha 440
vx_block Mix "a.mod:[x]" "b.mod:[x]"
vx_opens_vote_file_and_mail ballot
kill -0 "$vx_pid" || fail "the program ended"
# The empty compose table the window starts with is not handed on.
[ "$(cat "$WORK/opened.1.compose")" = "(unset)" ] || fail "the mail program got XCOMPOSEFILE=$(cat "$WORK/opened.1.compose")"
vx_close

# No ballot: the vote-file button does nothing, the mail button still works; the voter's own
# compose table reaches the mail program.
vx_folder none
# The program and every process it starts (the openers too) inherit a shared lock on this
# file; it can be taken exclusively only once they have all ended.
exec 9>"$WORK/none.lock" && flock -s 9 || fail "cannot lock $WORK/none.lock"
vx_start XCOMPOSEFILE="$WORK/voter.compose"
exec 9>&-
vx_park
vx_wait vx_painted
vx_click votefile
vx_click mail
vx_wait vx_opened 2
vx_mail_link "$WORK/opened.2"    # without a ballot, no body
[ "$(cat "$WORK/opened.2.compose")" = "$WORK/voter.compose" ] \
    || fail "the mail program got XCOMPOSEFILE=$(cat "$WORK/opened.2.compose")"
vx_close
flock -x -w 30 "$WORK/none.lock" true || fail "the openers the program started did not end"
vx_opened 3 && fail "something else was opened: $(cat "$WORK/opened.3")"
[ -e "$folder/vote.txt" ] && fail "a vote file was made"
# A burst of clicks on the vote file opens it once; the mail after it still opens.
vx_folder burst
vx_tone Mix/a.mod Alpha 440
vx_block Mix "a.mod:[x]"
vx_start
vx_park
vx_wait vx_painted
vx_move votefile
xdotool click --repeat 15 --delay 30 1
vx_click mail
vx_wait vx_opened 4
vx_handed_in "$WORK/opened.4" "$folder/vote.txt"
[ "$(sed 's|^file://||' "$WORK/opened.3")" = "$(realpath "$folder")/vote.txt" ] || fail "burst: the file was not opened"
vx_close

# No xdg-open on the search path: the window says what could not be opened, and where.
vx_folder no-opener
vx_tone Mix/a.mod Alpha 440
vx_block Mix "a.mod:[x]"
vx_start PATH=/nonexistent
vx_park
vx_wait vx_painted
vx_info "$WORK/normal.ppm"
vx_click votefile
vx_park
vx_wait vx_info_not "$WORK/normal.ppm"
vx_info "$WORK/file-notice.ppm"
[ "$(vx_stderr)" = "vexomir: The desktop could not open the file $(realpath "$folder")/vote.txt" ] \
    || fail "no opener: stderr was '$(vx_stderr)'"
vx_click next                      # the track shows again
vx_park
vx_wait vx_info_is "$WORK/normal.ppm"
vx_click mail
vx_park
vx_wait vx_info_not "$WORK/normal.ppm"
vx_info_not "$WORK/file-notice.ppm" || fail "no opener: the mail's notice looks like the file's"
[ "$(tail -1 "$folder.log.err")" = "vexomir: The desktop could not open a mail to $ORGANISER_EMAIL" ] \
    || fail "no opener: stderr was '$(vx_stderr)'"
vx_opened 5 && fail "no opener: something was opened: $(cat "$WORK/opened.5")"
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "no opener: exit status $vx_status"

# A folder named in UTF-8 (as the desktop names it): the notice's path shows its letters in the
# window's own code page, not as the bytes of UTF-8.
vx_umlaut_start no-opener PATH=/nonexistent
vx_click votefile
vx_notice_shows_path "$(realpath "$folder")/vote.txt" "no opener"
vx_close
echo "desktop: vote file saved then opened, mail to $ORGANISER_EMAIL, bursts open once, a missing opener is said"
