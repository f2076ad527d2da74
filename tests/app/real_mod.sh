#!/usr/bin/env bash
# A real 4-channel MOD sounds the same from the program under test ($VEXOMIR: vexomir.exe under
# Wine, or the portable program) as from the Linux program built on the system's libopenmpt:
# both play it through SDL's disk driver, and the first two seconds after the first sound are
# compared sample for sample (the same libopenmpt, mixing in integers, with the same settings).
# Played with the layer's own settings, then with the Amiga resampler that levels.txt sets
# before the first Play: the static builds' libopenmpt builds its resampler tables at a
# module's first mix, and both tables and settings must be there by then.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init
: "${LINUX_VEXOMIR:?}" "${REAL_MOD:?}"
under_test=$VEXOMIR
second=$((44100 * 4))

# Where the first sound starts: the first byte that is not zero, rounded down to a frame.
first_sound() {
    local at
    at=$(cmp "$1" /dev/zero 2>/dev/null | sed -n 's/.*differ: \(byte\|char\) \([0-9]*\),.*/\2/p')
    [ -n "$at" ] && echo $(((at - 1) / 4 * 4))
}
sounded_for() { local at; at=$(first_sound "$1") && vx_size_at_least "$1" $((at + $2)); }

capture() { # program, capture file, levels.txt line or ""
    VEXOMIR=$1
    vx_folder "$(basename "$2" .raw)"
    mkdir -p "$folder/Real" && cp "$REAL_MOD" "$folder/Real/tune.mod"
    vx_block Real "tune.mod:[x]"
    [ -z "$3" ] || printf '%s\n' "$3" >"$folder/levels.txt"
    vx_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$2"
    vx_park
    vx_wait vx_painted
    vx_click play
    vx_wait sounded_for "$2" $((3 * second))
    vx_click close
    vx_wait_exit
    [ "$vx_status" = 0 ] || fail "$1: exit status $vx_status"
    tail -c +$(($(first_sound "$2") + 1)) "$2" | head -c $((2 * second)) >"${2%.raw}.sound"
    [ "$(stat -c %s "${2%.raw}.sound")" = $((2 * second)) ] || fail "$1: less than two seconds captured"
}

for settings in "" "Real/tune.mod: amiga on"; do
    capture "$LINUX_VEXOMIR" "$WORK/linux.raw" "$settings"
    capture "$under_test" "$WORK/tested.raw" "$settings"
    what=${settings:-"the layer's own settings"}
    cmp "$WORK/linux.sound" "$WORK/tested.sound" \
        || fail "$what: $(basename "$under_test")'s output differs from the Linux program's"
    [ -z "$settings" ] && cp "$WORK/linux.sound" "$WORK/own.sound"
done
# The Amiga resampler must really have been used: the second pair sounds unlike the first.
! cmp -s "$WORK/own.sound" "$WORK/linux.sound" || fail "amiga on in levels.txt changed nothing"
echo "real_mod: $(basename "$REAL_MOD") sounds sample for sample the same on both, with either resampler"
