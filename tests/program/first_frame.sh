#!/usr/bin/env bash
# The first frame the program puts on the screen already shows the first track's title and
# category: the program is stopped right after that frame (a preloaded shim), its face is
# taken, and it must be the face the running program keeps showing.
set -uo pipefail
source "$SOURCE_DIR/tests/program/session.sh"
vx_init

vx_folder first
vx_tone Chip/a.mod "Alpha Title" 440
vx_tone Chip/b.mod "Bravo Title" 440
vx_block Chip "a.mod:[x]" "b.mod:[x]"
# A sanitizer build wants its runtime first; the shim is harmless before it.
(cd "$folder" && exec env SDL_AUDIODRIVER=dummy LD_PRELOAD="$FIRST_FRAME_SHIM" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$VEXOMIR") \
    >"$folder.log.out" 2>"$folder.log.err" &
vx_pid=$!
xsession_defer "kill -KILL $vx_pid 2>/dev/null"
stopped() { [ "$(awk '{print $3}' "/proc/$vx_pid/stat" 2>/dev/null)" = T ]; }
vx_wait stopped
vx_window=$(xsession_wait_window Vexomir) || fail "no window after the first frame"
vx_info "$WORK/first.ppm" || fail "no face"
"$FACECHECK" "$WORK/now.ppm" "$WORK/lit.ppm" "$WORK/plain.ppm" plain:info \
    && fail "the first frame has no text in the information area"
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
