#!/usr/bin/env bash
# What the real program sounds like, captured with SDL's disk audio driver: no output at all
# before play, the first track after play, the next track at once when changed while playing,
# silent after stop; play after stop starts the piece from its beginning, and a module file
# changed on disk is loaded afresh. The play button is lit while music is wanted, and only then.
# Paused, nothing sounds and the time stands for over a second; play goes on. Without a sound
# output the window says so.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

vx_folder audio
vx_tone Tones/low.mod Low 330
vx_tone Tones/high.mod High 880
# 330 Hz for the first pattern, 660 Hz from the second on (pattern 1, row 0, channel 0 of a
# 31-sample MOD: sample 1 at period 107, an octave above the tone's 214).
"$MODWRITER" tone "$folder/Tones/rise.mod" Rise 330 3 >/dev/null || fail "modwriter tone rise"
printf '\x00\x6b\x10\x00' | dd of="$folder/Tones/rise.mod" bs=1 seek=2108 conv=notrunc status=none
vx_block Tones "low.mod:[x]" "high.mod:[x]" "rise.mod:[x]"
audio=$WORK/audio.raw
vx_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
vx_park
vx_wait vx_painted

# What the last 40 ms of the capture hold: silent or one of the tones.
hearing() { [ "$("$AUDIOPROBE" tail "$audio" s16 2 44100 0.04 330 660 880)" = "$1" ]; }
# The first tone in the capture after byte $1 (its size when a play was clicked).
first_since() {
    tail -c +$(($1 + 1)) "$audio" >"$WORK/since.raw"
    "$AUDIOPROBE" runs "$WORK/since.raw" s16 2 44100 330 660 880 | grep -v silent | head -1
}
size() { stat -c %s "$audio"; }

# The sound output is opened by the first play: a score click opens nothing.
vx_click score3
vx_wait vx_check lit:score3
[ ! -e "$audio" ] || fail "the sound output was opened before play"
vx_check plain:play || fail "play is lit before play"
vx_click play
vx_wait hearing 330
vx_park
vx_wait vx_check lit:play
vx_click next
vx_wait hearing 880
vx_park
vx_check lit:play || fail "play is not lit after a track change while playing"
vx_click stop
vx_wait hearing silent
vx_park
vx_wait vx_check plain:play
# Only the two tones that can be in it are told apart: a change from one to the other could
# read as a third.
heard=$("$AUDIOPROBE" runs "$audio" s16 2 44100 330 880 | grep -v silent | tr '\n' ' ')
[ "$heard" = "330 880 " ] || fail "heard $heard, not 330 880"

# Stop, then play again: from the beginning (330 Hz), not where it stopped (660 Hz).
vx_click next
mark=$(size)
vx_click play
vx_wait hearing 660
[ "$(first_since "$mark")" = 330 ] || fail "the rising piece did not start at 330 Hz"
vx_click stop
vx_wait hearing silent
mark=$(size)
vx_click play
vx_wait hearing 330
[ "$(first_since "$mark")" = 330 ] || fail "play after stop went on at $(first_since "$mark") Hz"
vx_click stop
vx_wait hearing silent

# Another module put in place of the stopped one is what the next play sounds.
"$MODWRITER" tone "$WORK/new.mod" High 880 >/dev/null || fail "modwriter tone new"
mv "$WORK/new.mod" "$folder/Tones/rise.mod"
vx_click stop
mark=$(size)
vx_click play
vx_wait hearing 880
[ "$(first_since "$mark")" = 880 ] || fail "the changed file was not loaded afresh"
vx_click stop
vx_wait hearing silent

vx_close

# Paused for over a second: the capture holds no tone after the pause and the time shown
# stands; play sounds again. The span is the check itself: nothing may happen during it.
vx_folder paused
mkdir -p "$folder/Tones"
"$MODWRITER" tone "$folder/Tones/long.mod" Long 330 40 >/dev/null || fail "modwriter tone long"
vx_block Tones "long.mod:[x]"
audio=$WORK/paused.raw
vx_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
vx_park
vx_wait vx_painted
vx_info "$WORK/at-start.ppm"
xdotool key space
vx_wait hearing 330
vx_wait vx_info_not "$WORK/at-start.ppm"     # the time has moved on
xdotool key space
vx_wait vx_check plain:play
vx_wait hearing silent
mark=$(size)
vx_info "$WORK/paused.ppm"
sleep 1.5
vx_info_is "$WORK/paused.ppm" || fail "the time shown moved on while paused"
tail -c +$((mark + 1)) "$audio" >"$WORK/since.raw"
heard=$("$AUDIOPROBE" runs "$WORK/since.raw" s16 2 44100 330 | grep -v silent | tr '\n' ' ')
[ -z "$heard" ] || fail "sounding while paused: $heard"
xdotool key space
vx_wait hearing 330
vx_close

# No sound output at all: one line on stderr at the first play, and the window works on.
vx_folder silent
vx_tone Tones/low.mod Low 330
vx_tone Tones/high.mod High 880
vx_block Tones "low.mod:[x]" "high.mod:[x]"
vx_start SDL_AUDIODRIVER=no-such-driver
vx_park
vx_wait vx_painted
vx_info "$WORK/low.ppm"
[ -z "$(vx_stderr)" ] || fail "stderr before play: $(vx_stderr)"
vx_click play
reported() { [ "$(vx_stderr | wc -l)" -ge 1 ]; }
vx_wait reported
vx_wait vx_notice_shown   # and the window says it, for a program started without a terminal
vx_click next
vx_wait vx_info_not "$WORK/low.ppm"
vx_click stop
vx_click play
vx_click score6
vx_park
vx_wait vx_check lit:score6
[ "$(vx_stderr | wc -l)" = 1 ] && vx_stderr | grep -q '^bassmod: no sound output' \
    || fail "without sound, stderr says: $(vx_stderr)"
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "without sound: exit status $vx_status"
grep -q '^high.mod: *\[6\]' "$folder/vote.txt" || fail "without sound: $(cat "$folder/vote.txt")"
echo "audio: nothing before play, low, high, silent; stop restarts; a changed file is reloaded;"
echo "       paused, silent and the time still; without sound output one line on stderr, a"
echo "       notice in the window, and the window works"
