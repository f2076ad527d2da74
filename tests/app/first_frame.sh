#!/usr/bin/env bash
# The first frame the program puts on the screen already shows the first track's title and
# category: the program is stopped right after that frame (a preloaded shim), its face is
# taken, and it must be the face the running program keeps showing. Stopped just before that
# frame, the window must not pass for a painted face (the scripts' vx_painted).
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

vx_folder first
vx_tone Chip/a.mod "Alpha Title" 440
vx_tone Chip/b.mod "Bravo Title" 440
vx_block Chip "a.mod:[x]" "b.mod:[x]"
# Starts the program stopped by the shim at its first frame, before or after it is shown.
start_stopped() { # before|after
    # A sanitizer build wants its runtime first; the shim is harmless before it.
    (cd "$folder" && exec env SDL_AUDIODRIVER=dummy LD_PRELOAD="$FIRST_FRAME_SHIM" FIRST_FRAME_STOP=$1 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$VEXOMIR") \
        >"$folder.log.out" 2>"$folder.log.err" &
    vx_pid=$!
    xsession_defer "kill -KILL $vx_pid 2>/dev/null"
    vx_wait stopped
    vx_window=$(xsession_wait_window Vexomir) || fail "no window at the first frame ($1)"
}
stopped() { [ "$(awk '{print $3}' "/proc/$vx_pid/stat" 2>/dev/null)" = T ]; }

# Stopped before anything is shown, the window is not taken for a painted face.
start_stopped before
vx_painted && fail "a window not yet painted passes for a painted face"
kill -KILL "$vx_pid" && wait "$vx_pid" 2>/dev/null
xsession_wait_gone "$vx_window" || fail "the stopped program's window stays"

start_stopped after
vx_painted || fail "the first frame is not the painted face with text in the information area"
vx_info "$WORK/first.ppm" || fail "no face"
kill -CONT "$vx_pid"
vx_park
vx_click next
vx_wait vx_info_not "$WORK/first.ppm"
vx_click previous
vx_park
vx_wait vx_info_is "$WORK/first.ppm"
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "exit status $vx_status"
echo "first frame: it shows the first track's title and category"
