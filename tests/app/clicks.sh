#!/usr/bin/env bash
# Presses and releases in the real window: a command runs only when the press and the release
# are on the same hotspot; a press on bare skin drags the window and runs nothing.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

vx_folder clicks
vx_tone Mix/a.mod Alpha 440
vx_tone Mix/b.mod Bravo 440
vx_block Mix "a.mod:[x]" "b.mod:[x]"
audio=$WORK/clicks.raw
vx_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
vx_park
vx_wait vx_painted
vx_info "$WORK/first.ppm"

# Each gesture: press on one spot, release on another.
for gesture in play:stop score3:score4 next:park previous:score5; do
    vx_down "${gesture%:*}"
    vx_up "${gesture#*:}"
done
# Hovering comes through the same queue: once mail is lit, the gestures were all handled.
vx_move mail
vx_wait vx_check lit:mail
vx_check lit:score0 plain:score3 plain:score4 plain:score5 || fail "a gesture rated the track"
vx_info_is "$WORK/first.ppm" || fail "a gesture changed the track"
# A play opens the sound output (and so the capture file) before its click is handled: once
# the hover above has been handled, there is no capture unless something played.
[ ! -e "$audio" ] || fail "press on play and release on stop opened the sound output"

vx_click score9
# Dragging by bare skin moves the window by the pointer's way.
read -r x y _ < <(xsession_geometry "$vx_window")
vx_down park
xdotool mousemove_relative -- 30 20 mousemove_relative -- 30 20
xdotool mouseup 1
at() { [ "$(xsession_geometry "$vx_window" | cut -d' ' -f1,2)" = "$1 $2" ]; }
vx_wait at $((x + 60)) $((y + 40))
vx_park
vx_wait vx_check lit:score9
vx_info_is "$WORK/first.ppm" || fail "the drag changed the track"

vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "exit status $vx_status"
grep -q '^a.mod: *\[9\]' "$folder/vote.txt" && grep -q '^b.mod: *\[x\]' "$folder/vote.txt" \
    || fail "wrong marks: $(cat "$folder/vote.txt")"
echo "clicks: only matching press and release run a command; the face drags the window"
