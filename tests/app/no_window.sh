#!/usr/bin/env bash
# A window manager that never shows the window: the program does not stay on unseen. It says
# why on stderr, ends with status 1 and leaves the ballot as it was; the next start, under a
# desktop that shows windows, opens it.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

vx_folder unshown
vx_tone Chip/a.mod Alpha 440
vx_tone Chip/b.mod Bravo 440
vx_block Chip "a.mod:[7]" "b.mod:[x]"
cp "$folder/vote.txt" "$folder/vote.txt.before"

"$HOLDING_WM" never >"$WORK/holding_wm.log" 2>&1 &
wm_pid=$!
xsession_defer "kill $wm_pid 2>/dev/null"
xsession_poll 30 grep -qx READY "$WORK/holding_wm.log" || fail "the holding window manager did not start"

(cd "$folder" && exec env SDL_AUDIODRIVER=dummy "$VEXOMIR") >"$folder.log.out" 2>"$folder.log.err" &
vx_pid=$!
xsession_defer "kill $vx_pid 2>/dev/null"
xsession_poll 90 grep -q "did not show the window within" "$folder.log.err" || fail "no word of the unshown window"
vx_wait_exit
[ "$vx_status" = 1 ] || fail "exit status $vx_status"
[ "$(vx_stderr)" = "vexomir: the window manager did not show the window within 30 seconds; the program ends" ] \
    || fail "stderr was '$(vx_stderr)'"
cmp -s "$folder/vote.txt" "$folder/vote.txt.before" \
    || fail "the ballot changed: $(diff <(cat -A "$folder/vote.txt.before") <(cat -A "$folder/vote.txt"))"

kill "$wm_pid" && wait "$wm_pid" 2>/dev/null
vx_start
vx_park
vx_wait vx_painted
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "the next start: exit status $vx_status"
echo "PASS"
