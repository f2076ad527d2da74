#!/usr/bin/env bash
# A real 4-channel MOD sounds the same from vexomir.exe under Wine as from the Linux program:
# both play it through SDL's disk driver, and the first two seconds after the first sound are
# compared sample for sample (the same libopenmpt, mixing in integers, with the same settings).
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init
: "${LINUX_VEXOMIR:?}" "${REAL_MOD:?}"
second=$((44100 * 4))

# Where the first sound starts: the first byte that is not zero, rounded down to a frame.
first_sound() {
    local at
    at=$(cmp "$1" /dev/zero 2>/dev/null | sed -n 's/.*differ: \(byte\|char\) \([0-9]*\),.*/\2/p')
    [ -n "$at" ] && echo $(((at - 1) / 4 * 4))
}
sounded_for() { local at; at=$(first_sound "$1") && vx_size_at_least "$1" $((at + $2)); }

capture() { # program, capture file
    VEXOMIR=$1
    vx_folder "$(basename "$2" .raw)"
    mkdir -p "$folder/Real" && cp "$REAL_MOD" "$folder/Real/tune.mod"
    vx_block Real "tune.mod:[x]"
    vx_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$2"
    vx_park
    vx_wait vx_painted
    vx_click play
    vx_wait sounded_for "$2" $((3 * second))
    vx_click close
    vx_wait_exit
    [ "$vx_status" = 0 ] || fail "$1: exit status $vx_status"
}

capture "$LINUX_VEXOMIR" "$WORK/linux.raw"
capture "$(dirname "$0")/vexomir.sh" "$WORK/windows.raw"
for side in linux windows; do
    tail -c +$(($(first_sound "$WORK/$side.raw") + 1)) "$WORK/$side.raw" | head -c $((2 * second)) >"$WORK/$side.sound"
done
[ "$(stat -c %s "$WORK/windows.sound")" = $((2 * second)) ] || fail "less than two seconds captured"
cmp "$WORK/linux.sound" "$WORK/windows.sound" || fail "the Windows program's output differs from the Linux one's"
echo "real_mod: $(basename "$REAL_MOD") sounds sample for sample the same on both"
