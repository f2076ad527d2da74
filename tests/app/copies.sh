#!/usr/bin/env bash
# Two copies of the program in one voting folder: the second says so, offers nothing but mail
# and writes nothing, so the first one's votes are kept. A copy that was killed leaves nothing
# in the way of the next start.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init
vx_recorder

# Each start gets its own window; they all bear the same name.
window_of() { # pid → prints the id of its viewable window
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xsession__viewable "$id" && { echo "$id"; return 0; }
    done
    return 1
}
start_copy() { # log name → sets copy_pid, copy_window
    (cd "$folder" && exec env SDL_AUDIODRIVER=dummy "$VEXOMIR") >"$WORK/$1.out" 2>"$WORK/$1.err" &
    copy_pid=$!
    xsession_defer "kill $copy_pid 2>/dev/null"
    copy_window=
    xsession_poll 30 window_of "$copy_pid" >/dev/null || fail "$1: no window"
    copy_window=$(window_of "$copy_pid")
}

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

start_copy second
vx_pid=$copy_pid vx_window=$copy_window
vx_park
vx_wait vx_painted
# (Its lines end in CR LF on Windows.)
[ "$(tr -d '\r' <"$WORK/second.err")" = "vexomir: Vexomir is already running in this folder" ] \
    || fail "second copy: stderr was '$(cat "$WORK/second.err")'"
vx_info_not "$WORK/first.ppm" || fail "second copy: shows the track"
for button in next score9 play votefile; do vx_click "$button"; done
vx_click mail                       # after the others: all of them were handled
vx_wait test -e "$WORK/opened.0"
vx_mail_link "$WORK/opened.0" "$(realpath "$folder")/vote.txt"
vx_park
vx_check plain:score9 plain:play || fail "second copy: a button took effect"
before=$(cat "$folder/vote.txt")
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "second copy: exit status $vx_status"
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
echo "copies: the second copy writes nothing, a killed copy blocks nothing"
