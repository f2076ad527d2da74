#!/usr/bin/env bash
# The time and the progress bar follow the song: still while stopped, moving on while playing,
# still while paused; a seek by key moves them and a seek back returns them to the same second;
# a click on the bar goes to that point of the song; a track that does not play shows no time.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

vx_folder time
mkdir -p "$folder/Long"
"$MODWRITER" tone "$folder/Long/tone.mod" Tone 440 40 >/dev/null || fail "modwriter tone"
vx_block Long "tone.mod:[x]" "missing.mod:[x]"
vx_start
vx_park
vx_wait vx_painted
vx_info "$WORK/stopped.ppm"
vx_check plain:progress || fail "the bar is not empty at the start"

xdotool key space
vx_wait vx_check lit:play
# The clock moves the time on while playing.
vx_wait vx_info_not "$WORK/stopped.ppm"
xdotool key space
vx_wait vx_check plain:play
vx_info "$WORK/paused.ppm"

# Half way along the bar is half way through the song (12.5 s, well inside its second).
vx_click progress
vx_park
vx_wait vx_info_not "$WORK/paused.ppm"
vx_check plain:progress && fail "the bar is empty half way"
vx_check lit:progress && fail "the bar is full half way"
vx_info "$WORK/half.ppm"
vx_check plain:play || fail "a click on the bar played"
# Ten seconds on and back: the same second again.
xdotool key period
vx_wait vx_info_not "$WORK/half.ppm"
xdotool key comma
vx_wait vx_info_is "$WORK/half.ppm"
# Stop rewinds: the time and the bar are those of the start again.
vx_click stop
vx_park
vx_wait vx_info_is "$WORK/stopped.ppm"
vx_check plain:progress || fail "the bar is not empty after stop"

# A track that does not play: no time, an empty bar, and a click on it does nothing.
xdotool key Right
vx_wait vx_info_not "$WORK/stopped.ppm"
vx_info "$WORK/missing.ppm"
vx_click progress
vx_park
xdotool key 4
vx_wait vx_check lit:score4
vx_info_is "$WORK/missing.ppm" || fail "a click on the bar changed what a missing module shows"
vx_check plain:progress || fail "the bar of a missing module is not empty"
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "exit status $vx_status"
echo "time: the time shown and the bar follow the song, its seeks and its stop"
