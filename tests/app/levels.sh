#!/usr/bin/env bash
# What the real program sounds like with the voting folder's levels.txt, captured with SDL's
# disk audio driver: two entries 10 dB apart play within 1 LU of each other with the file and
# 10 dB apart without it; the L key turns levelling off and on again, at once, and the face says
# which is in force; nothing captured clips; a broken file, or a FIFO in its place, leaves the
# entries it cannot read a gain for as they are, and the program works on.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
: "${BALLOT:?path of vexomir-ballot}" "${LOUDNESS_REFERENCE:?path of loudness_reference}"
vx_init

bytes_per_second=$((44100 * 4))
# heard: "LUFS PEAK" of 1.2 s of the capture from 0.3 s after now (past the buffers in flight).
heard() {
    local mark from
    mark=$(stat -c %s "$audio" 2>/dev/null || echo 0)
    from=$((mark / 4 * 4 + bytes_per_second * 3 / 10))
    vx_wait vx_size_at_least "$audio" $((from + bytes_per_second * 12 / 10))
    "$LOUDNESS_REFERENCE" s16 "$audio" "$(awk -v b="$from" -v r=$bytes_per_second 'BEGIN { print b / r }')" 1.2 | cut -d' ' -f1
}
apart() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; print (d < 0 ? -d : d) }'; }
between() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }
# The face's levels line: its text cut to $1, or nothing drawn there.
levels_shown() { vx_face "$WORK/now.ppm" && vx_cut "$WORK/now.ppm" levels "$1" && ! vx_check plain:levels; }
levels_is() { vx_face "$WORK/now.ppm" && vx_cut "$WORK/now.ppm" levels "$WORK/levels-now.ppm" && cmp -s "$WORK/levels-now.ppm" "$1"; }
# The whole capture's sample peak stays below full scale.
no_clipping() {
    local peak
    peak=$("$LOUDNESS_REFERENCE" s16 "$audio" | cut -d' ' -f2)
    between "$peak" -200 -0.01 || fail "$1: the capture's peak is $peak dBFS"
}
# play_both: the loudness of the loud entry, then of the soft one, both played in one session.
play_both() {
    vx_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
    # Without a window manager, keys go to the window under the pointer.
    vx_park
    vx_wait vx_painted
    vx_click play
    loud=$(heard)
    vx_click next
    soft=$(heard)
}
stop_program() {
    vx_click close
    vx_wait_exit
    [ "$vx_status" = 0 ] || fail "$1: exit status $vx_status"
}

vx_folder levels
mkdir -p "$folder/Tones"
"$MODWRITER" tone "$folder/Tones/loud.mod" Loud 440 8 64 >/dev/null || fail "modwriter loud"
"$MODWRITER" tone "$folder/Tones/soft.mod" Soft 440 8 20 >/dev/null || fail "modwriter soft"
vx_block Tones "loud.mod:[x]" "soft.mod:[x]"
"$BALLOT" levels "$folder" >/dev/null || fail "vexomir-ballot levels"
audio=$WORK/levelled.raw

# With levels.txt: the same loudness.
play_both
between "$(apart "$loud" "$soft")" 0 1 || fail "levelled, the entries play at $loud and $soft LUFS"
between "$(apart "$loud" -18)" 0 1 || fail "levelled, the loud entry plays at $loud LUFS, not -18"
levelled="$loud and $soft"
# The face says levelling is on; the L key turns it off for the playing entry at once, and on.
vx_wait levels_shown "$WORK/levels-on.ppm"
xdotool key l
levels_changed() { ! levels_is "$WORK/levels-on.ppm" && levels_shown "$WORK/levels-off.ppm"; }
vx_wait levels_changed
off=$(heard)
xdotool key l
vx_wait levels_is "$WORK/levels-on.ppm"
on=$(heard)
between "$(apart "$on" "$soft")" 0 0.3 || fail "levelling on again, soft.mod plays at $on LUFS, not $soft"
stop_program "levelled"
no_clipping "levelled"

# Without it: as they are, 10 dB apart.
mv "$folder/levels.txt" "$WORK/levels.txt"
audio=$WORK/plain.raw
play_both
between "$(apart "$loud" "$soft")" 9.5 10.7 || fail "unlevelled, the entries play at $loud and $soft LUFS"
plain_loud=$loud plain_soft=$soft
between "$(apart "$off" "$plain_soft")" 0 0.5 || fail "levelling off, soft.mod played at $off LUFS, not as it is ($plain_soft)"
# Without the file the face shows nothing of levelling, and the key changes nothing.
vx_check plain:levels || fail "the face shows levelling without a levels.txt"
xdotool key l
again=$(heard)
between "$(apart "$again" "$plain_soft")" 0 0.3 || fail "the L key without levels.txt made soft.mod $again LUFS"
vx_check plain:levels || fail "the L key without levels.txt drew on the face"
stop_program "unlevelled"
no_clipping "unlevelled"

# A hand-edited file with a broken gain: that entry plays as it is, the other one levelled.
sed -e 's/^Tones\/soft.mod: gain [-0-9.]* dB/Tones\/soft.mod: gain loud/' "$WORK/levels.txt" >"$folder/levels.txt"
printf 'garbage without a colon\n\x00\xff: gain 3\n' >>"$folder/levels.txt"
audio=$WORK/broken.raw
play_both
between "$(apart "$soft" "$plain_soft")" 0 0.5 || fail "with a broken gain, soft.mod plays at $soft LUFS, not $plain_soft"
between "$(apart "$loud" -18)" 0 1 || fail "beside a broken line, loud.mod plays at $loud LUFS, not -18"
stop_program "broken levels.txt"

# A FIFO nobody writes to in its place: the program starts and plays as without the file.
rm "$folder/levels.txt" && mkfifo "$folder/levels.txt"
audio=$WORK/fifo.raw
play_both
between "$(apart "$loud" "$plain_loud")" 0 0.5 || fail "with a FIFO, loud.mod plays at $loud LUFS, not $plain_loud"
stop_program "a FIFO at levels.txt"
echo "levels: levelled $levelled LUFS, without the file $plain_loud and $plain_soft, the key $off and $on, no clipping;"
echo "        broken files play as before"
