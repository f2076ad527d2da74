#!/usr/bin/env bash
# What the real program sounds like, captured with SDL's disk audio driver: silent before play,
# the first track after play, the next track at once when changed while playing, silent after
# stop. The two tracks are tones of clearly different pitch. The play button is lit while
# music is wanted, and only then.
set -uo pipefail
source "$SOURCE_DIR/tests/program/session.sh"
vx_init

vx_folder audio
vx_tone Tones/low.mod Low 330
vx_tone Tones/high.mod High 880
vx_block Tones "low.mod:[x]" "high.mod:[x]"
audio=$WORK/audio.raw
vx_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
vx_park
vx_wait vx_painted

# What the last 40 ms of the capture hold: silent, 330 or 880.
hearing() { [ "$("$AUDIOPROBE" tail "$audio" s16 2 44100 0.04 330 880)" = "$1" ]; }
sounds() { "$AUDIOPROBE" runs "$audio" s16 2 44100 330 880 | tr '\n' ' '; }

# While nothing plays, the music layer hands over a buffer of silence a second.
vx_wait vx_size_at_least "$audio" $((2 * 2048 * 4))
[ "$(sounds)" = "silent " ] || fail "sound before play: $(sounds)"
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
size=$(stat -c %s "$audio")
vx_wait vx_size_at_least "$audio" $((size + 2 * 2048 * 4))
[ "$(sounds)" = "silent 330 880 silent " ] || fail "heard: $(sounds)"

vx_click close
vx_wait_exit
echo "audio: silent, low tone, high tone, silent"
