#!/usr/bin/env bash
# The two hand-overs to the desktop through real xdg-open and a recording default application:
# the vote-file command saves before the file opens, the mail command opens a mailto: link to
# the build's address; without a ballot only the mail command does anything.
set -uo pipefail
source "$SOURCE_DIR/tests/program/session.sh"
vx_init
vx_recorder
unset XCOMPOSEFILE

opened() { [ -e "$WORK/opened.$1" ]; }

vx_folder ballot
vx_tone Mix/a.mod Alpha 440
vx_block Mix "a.mod:[x]" "b.mod:[x]"
vx_start
vx_park
vx_wait vx_painted
vx_click score7
vx_click votefile
vx_wait opened 0
[ "$(sed 's|^file://||' "$WORK/opened.0")" = "$(realpath "$folder")/vote.txt" ] \
    || fail "opened $(cat "$WORK/opened.0") instead of the vote file"
grep -q '^a.mod: *\[7\]' "$WORK/opened.0.content" || fail "the file opened without the vote given"
kill -0 "$vx_pid" || fail "the program ended"

vx_click mail
vx_wait opened 1
[ "$(cat "$WORK/opened.1")" = "mailto:$ORGANISER_EMAIL" ] || fail "mail opened $(cat "$WORK/opened.1")"
# The empty compose table the window starts with is not handed on.
[ "$(cat "$WORK/opened.1.compose")" = "(unset)" ] || fail "the mail program got XCOMPOSEFILE=$(cat "$WORK/opened.1.compose")"
vx_click close
vx_wait_exit

# No ballot: the vote-file button does nothing, the mail button still works; the voter's own
# compose table reaches the mail program.
vx_folder none
vx_start XCOMPOSEFILE="$WORK/voter.compose"
vx_park
vx_wait vx_painted
vx_click votefile
vx_click mail
vx_wait opened 2
[ "$(cat "$WORK/opened.2")" = "mailto:$ORGANISER_EMAIL" ] || fail "without a ballot, opened $(cat "$WORK/opened.2")"
[ "$(cat "$WORK/opened.2.compose")" = "$WORK/voter.compose" ] \
    || fail "the mail program got XCOMPOSEFILE=$(cat "$WORK/opened.2.compose")"
opened 3 && fail "something else was opened: $(cat "$WORK/opened.3")"
vx_click close
vx_wait_exit
[ -e "$folder/vote.txt" ] && fail "a vote file was made"
echo "desktop: vote file saved then opened, mail to $ORGANISER_EMAIL"
