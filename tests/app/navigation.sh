#!/usr/bin/env bash
# Next and previous in the real window: both wrap around, the title and category shown follow
# the track (a module with an empty title shows its entry name, one that does not load its
# entry name and "(cannot be played)"), and a double click on next moves on by two tracks.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init
# The song and category lines alone: the folders below differ in what their notices say.
vx_said=info

tracks=("Chip:a.mod:Alpha" "Chip:b.mod:b.mod" "Tracked:c.mod:Charlie" "Tracked:x:x (cannot be played)")

# What the information area shows for each track, from a ballot listing that track alone, its
# module titled with the text the track must show. Later the module of b.mod has an empty
# title and that of x is missing; x is missing here too, as a module that loads shows its time.
# Its text is that of a module titled with it (titled3), but for the time.
for i in 0 1 2 3 titled3; do
    IFS=: read -r category entry title <<<"${tracks[${i#titled}]}"
    vx_folder "alone$i"
    [ "$i" = 3 ] || vx_tone "$category/$entry" "$title" 440
    vx_block "$category" "$entry:[x]"
    vx_start
    vx_park
    vx_wait vx_painted
    vx_info "$WORK/track$i.ppm"
    vx_close
done
vx__same "$WORK/track0.ppm" "$WORK/track1.ppm" && fail "two titles look the same"
vx__same "$WORK/track1.ppm" "$WORK/track2.ppm" && fail "two categories look the same"
vx__same "$WORK/track2.ppm" "$WORK/track3.ppm" && fail "two titles look the same"

vx_folder all
vx_tone Chip/a.mod Alpha 440
vx_tone Chip/b.mod "" 440
vx_tone Tracked/c.mod Charlie 440
vx_block Chip "a.mod:[x]" "b.mod:[x]"
vx_block Empty
vx_block Tracked "c.mod:[x]" "x:[x]"
vx_start
vx_park
vx_wait vx_info_is "$WORK/track0.ppm"

# Each step: the button, then the track whose title must show.
for step in next:1 next:2 next:3 next:0 previous:3 previous:2 previous:1 previous:0 previous:3; do
    vx_click "${step%:*}"
    vx_park
    vx_wait vx_info_is "$WORK/track${step#*:}.ppm"
done

# From track 3, two clicks in quick succession: 3 → 0 → 1.
vx_move next
xdotool click --repeat 2 --delay 80 1
vx_park
vx_wait vx_info_is "$WORK/track1.ppm"

vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "exit status $vx_status"

# An entry name longer than a line, whose module does not load: its line is cut, so that the
# category below is the same as for any other track of that category, and "(cannot be played)"
# is still on the song line. Pieces of lines (8 pixels a character) are compared: the cut name
# with a title of its first 19 characters, the suffix with that of track 3 ("x (cannot be
# played)").
piece() { # face, line (0 or 1), first column, columns, file
    convert "$1" -crop "$(($4 * 8))x16+$(($3 * 8))+$(($2 * 16))" +repage -depth 8 "ppm:$5" || fail "cannot cut $1"
}
piece "$WORK/track3.ppm" 0 0 25 "$WORK/a.ppm"; piece "$WORK/tracktitled3.ppm" 0 0 25 "$WORK/b.ppm"
vx__same "$WORK/a.ppm" "$WORK/b.ppm" || fail "a module that does not load: not its name and \"(cannot be played)\""
vx_folder long-entry
vx_tone Tracked/c.mod "abcdefghijklmnopqrs" 440
vx_block Tracked "abcdefghijklmnopqrstuvwxyz-abcdefghijklmnopqrstuvwxyz.mod:[x]" "c.mod:[x]"
vx_start
vx_park
vx_wait vx_painted
vx_info "$WORK/long.ppm"
vx_click next
vx_park
vx_wait vx_info_not "$WORK/long.ppm"
vx_info "$WORK/title19.ppm"
piece "$WORK/long.ppm" 1 0 39 "$WORK/a.ppm"; piece "$WORK/track2.ppm" 1 0 39 "$WORK/b.ppm"
vx__same "$WORK/a.ppm" "$WORK/b.ppm" || fail "long entry name: the category is not in view"
piece "$WORK/long.ppm" 0 0 19 "$WORK/a.ppm"; piece "$WORK/title19.ppm" 0 0 19 "$WORK/b.ppm"
vx__same "$WORK/a.ppm" "$WORK/b.ppm" || fail "long entry name: the name's start is not shown"
piece "$WORK/long.ppm" 0 20 19 "$WORK/a.ppm"; piece "$WORK/track3.ppm" 0 1 19 "$WORK/b.ppm"
vx__same "$WORK/a.ppm" "$WORK/b.ppm" || fail "long entry name: \"(cannot be played)\" is not on the song line"
vx_close
echo "navigation: wrap-around, titles, long entry names and double click as expected"
