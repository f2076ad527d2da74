#!/usr/bin/env bash
# What is lit in the real window: the current track's score button, following ratings and
# track changes, and the hotspot under the pointer while its neighbours stay plain.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

vx_folder lit
vx_tone Mix/a.mod Alpha 440
vx_tone Mix/b.mod Bravo 440
vx_tone Mix/c.mod Charlie 440
vx_block Mix "a.mod:[x]" "b.mod:[7]" "c.mod:[x]"
vx_start
vx_park

lit_score() { # the only lit score button is $1
    local s checks=()
    for s in 0 1 2 3 4 5 6 7 8 9 10; do
        if [ "$s" = "$1" ]; then checks+=("lit:score$s"); else checks+=("plain:score$s"); fi
    done
    vx_check "${checks[@]}"
}

# Each step: the button clicked, then the score whose button must be the one lit.
vx_wait lit_score 0
for step in score4:4 next:7 next:0 previous:7 score10:10 previous:4 score0:0 next:10; do
    vx_click "${step%:*}"
    vx_park
    vx_wait lit_score "${step#*:}"
done

# Hovering: the spot is lit, its neighbours are not, the current score stays lit.
vx_move next
vx_wait vx_check lit:next lit:score10
vx_check plain:play plain:previous plain:stop plain:close || fail "a neighbour of next is lit"
vx_move score8
vx_wait vx_check lit:score8 lit:score10 plain:next
vx_check plain:score7 plain:score9 || fail "a neighbour of score 8 is lit"
vx_move score10      # the hovered button may be the lit one
vx_wait vx_check lit:score10 plain:score8
# Off the pointer only the score stays lit: the hotspot hovered last goes plain when the
# pointer leaves it (the sign that the face shows the pointer gone), and so are the others.
vx_move mail
vx_wait vx_check lit:mail lit:score10
vx_park
vx_wait vx_check plain:mail
lit_score 10 || fail "the score's button is not the only one lit off the pointer"
vx_check plain:next plain:play plain:stop plain:previous plain:close plain:votefile \
    || fail "a hotspot stays lit off the pointer"

vx_close
echo "lighting: score buttons and hovered hotspots lit as expected"
