#!/usr/bin/env bash
# Entries whose module is no regular file never hold the program: a FIFO nobody writes to, as
# the first entry and after a rated one, is a module that does not load, and the window goes
# on, votes and saves as for any other entry. Every wait is bounded and fails the test.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

# vx_start, but a program stuck opening the FIFO would not end on SIGTERM: it is killed.
vx_start_bounded() {
    (cd "$folder" && exec env SDL_AUDIODRIVER=dummy "$VEXOMIR") >"$folder.log.out" 2>"$folder.log.err" &
    vx_pid=$!
    xsession_defer "kill -KILL $vx_pid 2>/dev/null"
    vx_window=$(xsession_wait_window Vexomir) || fail "no window"
}

# The FIFO first: the window still appears and paints, the next entry still loads.
vx_folder fifo-first
mkdir -p "$folder/Chip"
mkfifo "$folder/Chip/a.mod"
vx_tone Chip/b.mod Bravo 440
vx_block Chip "a.mod:[x]" "b.mod:[x]"
vx_start_bounded
vx_park
vx_wait vx_check lit:score0
vx_info "$WORK/fifo.ppm"
vx_click score4
vx_click next
vx_wait vx_info_not "$WORK/fifo.ppm"
vx_click score9
vx_park
vx_wait vx_check lit:score9
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "FIFO first: exit status $vx_status"
grep -q '^a.mod: *\[4\]' "$folder/vote.txt" && grep -q '^b.mod: *\[9\]' "$folder/vote.txt" \
    || fail "FIFO first: wrong marks: $(cat "$folder/vote.txt")"

# The FIFO after a rated entry: moving to it changes the face at once, and the vote given
# before is saved with the FIFO's own.
vx_folder fifo-later
mkdir -p "$folder/Chip"
vx_tone Chip/a.mod Alpha 440
mkfifo "$folder/Chip/b.mod"
vx_tone Chip/c.mod Charlie 440
vx_block Chip "a.mod:[x]" "b.mod:[x]" "c.mod:[x]"
vx_start_bounded
vx_park
vx_wait vx_painted
vx_info "$WORK/alpha.ppm"
vx_click score7
vx_click play
vx_click next
vx_wait vx_info_not "$WORK/alpha.ppm"
vx_info "$WORK/fifo.ppm"
vx_click score2
vx_click next
vx_wait vx_info_not "$WORK/fifo.ppm"
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "FIFO later: exit status $vx_status"
grep -q '^a.mod: *\[7\]' "$folder/vote.txt" && grep -q '^b.mod: *\[2\]' "$folder/vote.txt" \
    && grep -q '^c.mod: *\[x\]' "$folder/vote.txt" \
    || fail "FIFO later: wrong marks: $(cat "$folder/vote.txt")"
echo "loading: a FIFO entry, first or after a rated one, loads as nothing and holds nothing up"
