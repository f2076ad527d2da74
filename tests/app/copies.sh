#!/usr/bin/env bash
# Two copies of the program in one voting folder: the second brings the first one's window
# forward (restored when minimised) and ends at once with status 0, without a window of its own
# and without writing, so the first one's votes are kept. A copy that was killed leaves nothing
# in the way of the next start.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init wm

vx_folder two
vx_tone Mix/a.mod Alpha 440
vx_tone Mix/b.mod Bravo 440
vx_block Mix "a.mod:[x]" "b.mod:[x]"
vx_start
first_pid=$vx_pid first_window=$vx_window
vx_park
vx_wait vx_painted
vx_click score3
vx_info "$WORK/first.ppm"

# The first window minimised, then a second copy started: the first is shown and active again,
# and the second has ended without a window. (Under Wine the first window stays minimised to
# the window manager: see "What Wine cannot show" in docs/platforms.md.)
shown_again() { xsession__viewable "$first_window" && [ "$(xdotool getactivewindow 2>/dev/null)" = "$first_window" ]; }
if [ -z "${VEXOMIR_EXE:-}" ]; then
    xdotool windowminimize "$first_window"
    xsession_poll 30 eval '! xsession__viewable "$first_window"' || fail "the first window was not minimised"
fi
vx_wait grep -q '^a.mod: *\[3\]' "$folder/vote.txt"   # the first copy's vote is on disk
before=$(cat "$folder/vote.txt")
(cd "$folder" && exec env SDL_AUDIODRIVER=dummy "$VEXOMIR") >"$WORK/second.out" 2>"$WORK/second.err" &
second_pid=$!
xsession_defer "kill $second_pid 2>/dev/null"
ended() { ! kill -0 "$second_pid" 2>/dev/null; }
xsession_poll 30 ended || fail "the second copy did not end: its stderr: $(cat "$WORK/second.err")"
wait "$second_pid"
status=$?
[ "$status" = 0 ] || fail "second copy: exit status $status: $(cat "$WORK/second.err")"
[ -z "$(tr -d '\r' <"$WORK/second.err")" ] || fail "second copy: stderr was '$(cat "$WORK/second.err")'"
[ -n "${VEXOMIR_EXE:-}" ] || vx_wait shown_again
[ "$(cat "$folder/vote.txt")" = "$before" ] || fail "second copy: the ballot was written"

# The first copy votes on and saves; it removes its lock on the way out.
vx_pid=$first_pid vx_window=$first_window
vx_click next
vx_click score8
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "first copy: exit status $vx_status"
grep -q '^a.mod: *\[3\]' "$folder/vote.txt" && grep -q '^b.mod: *\[8\]' "$folder/vote.txt" \
    || fail "first copy's votes lost: $(cat "$folder/vote.txt")"
[ "$(ls -A "$folder")" = "$(printf 'Mix\nvote.txt')" ] || fail "left behind: $(ls -A "$folder")"

# A copy killed outright: its lock dies with it, and the next start votes as usual.
vx_start
kill -KILL "$vx_pid"
wait "$vx_pid" 2>/dev/null
vx_start
vx_park
vx_wait vx_check lit:score3
vx_info_is "$WORK/first.ppm" || fail "after a killed copy: the track is not shown"
vx_click score5
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "after a killed copy: exit status $vx_status"
grep -q '^a.mod: *\[5\]' "$folder/vote.txt" || fail "after a killed copy: the vote was not saved"
echo "copies: the second copy brings the first forward and writes nothing, a killed copy blocks nothing"
