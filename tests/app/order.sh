#!/usr/bin/env bash
# Each voter's own order in a shuffled folder (shuffle.txt): two copies drawn from different
# seeds start at different entries; the order is kept over a restart and drawn again, and said,
# when play-order.txt is missing, broken or stale; next, previous, Home, End and U follow it;
# the ballot's bytes are those of the same votes given in ballot order in a plain folder. And
# without a seed the system's random source draws.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

entries=(a b c d e f)
# A folder of one category Mix of six entries (modules titled Ta..Tf), shuffled unless $2 = plain.
make_folder() {
    vx_folder "$1"
    local t marks=()
    for t in "${entries[@]}"; do
        vx_tone "Mix/$t.mod" "T$t" 440
        marks+=("$t.mod:[x]")
    done
    vx_block Mix "${marks[@]}"
    [ "${2:-}" = plain ] || printf 'order shuffled\n' >"$folder/shuffle.txt"
}
start() { # start [VAR=VALUE...]
    vx_start "$@"
    vx_park  # keys go to the window under the pointer
    vx_wait vx_painted
}
key() { xdotool key "$@"; }
# The entries of play-order.txt in order ("a b c ..."), without the category.
kept_order() { grep -v '^#' "$folder/play-order.txt" | tr -d '\r' | sed 's|^Mix/||; s|\.mod$||' | tr '\n' ' ' | sed 's/ $//'; }
# on_disk ENTRY:MARK...: vote.txt is, byte for byte, the ballot with these marks (others [x]).
on_disk() {
    local saved=$folder items=() t m
    for t in "${entries[@]}"; do
        m=x
        for pair in "$@"; do [ "${pair%%:*}" = "$t" ] && m=${pair#*:}; done
        items+=("$t.mod:[$m]")
    done
    folder=$WORK/expected && rm -rf "$folder" && mkdir -p "$folder" && vx_block Mix "${items[@]}"
    folder=$saved
    cmp -s "$WORK/expected/vote.txt" "$folder/vote.txt"
}

# Two copies from different seeds: each keeps its order, and they start at different entries.
make_folder one
start VEXOMIR_TEST_ORDER_SEED=3
vx_wait test -s "$folder/play-order.txt"
order1=($(kept_order))
[ "${#order1[@]}" = 6 ] || fail "play-order.txt holds '${order1[*]}', not the six entries"
[ "$(printf '%s\n' "${order1[@]}" | sort | tr '\n' ' ')" = "a b c d e f " ] || fail "not each entry once: ${order1[*]}"
key 7
vx_wait on_disk "${order1[0]}:7"
vx_close
one=$folder

make_folder two
start VEXOMIR_TEST_ORDER_SEED=2
vx_wait test -s "$folder/play-order.txt"
order2=($(kept_order))
key 7
vx_wait on_disk "${order2[0]}:7"
vx_close
[ "${order1[0]}" != "${order2[0]}" ] || fail "both copies start at ${order1[0]}"
[ "$(vx_stderr)" = "" ] || fail "the first start said: $(vx_stderr)"

# A restart keeps the order, whatever the seed: the next and previous keys walk it.
folder=$one
kept=$(cat "$folder/play-order.txt")
start VEXOMIR_TEST_ORDER_SEED=2
key Home 1 Right 2 Right 3 Right 4 Right 5 Right 6
vx_wait on_disk "${order1[0]}:1" "${order1[1]}:2" "${order1[2]}:3" "${order1[3]}:4" "${order1[4]}:5" "${order1[5]}:6"
[ "$(cat "$folder/play-order.txt")" = "$kept" ] || fail "play-order.txt changed over a restart"
# Right from the last wraps to the first; Left from the first to the last; End is the last.
key Right 8
vx_wait on_disk "${order1[0]}:8" "${order1[1]}:2" "${order1[2]}:3" "${order1[3]}:4" "${order1[4]}:5" "${order1[5]}:6"
key Left 9 Home 1 End x
vx_wait on_disk "${order1[0]}:1" "${order1[1]}:2" "${order1[2]}:3" "${order1[3]}:4" "${order1[4]}:5"
# U: the next entry without a vote in the voter's order, from the third (the second and fifth
# unrated); seed 3's order is one where the ballot's order would give another.
key Home Right x Right Right Right x Right 6 Home Right Right u 4
vx_wait on_disk "${order1[0]}:1" "${order1[2]}:3" "${order1[3]}:4" "${order1[4]}:4" "${order1[5]}:6"
key u 2 Home Right Right Right Right 5
vx_wait on_disk "${order1[0]}:1" "${order1[1]}:2" "${order1[2]}:3" "${order1[3]}:4" "${order1[4]}:5" "${order1[5]}:6"
vx_close
shuffled_ballot=$(cat "$folder/vote.txt")

# The same votes given in ballot order in a plain folder: the same bytes; no order file.
make_folder plain plain
start
key Home
for t in "${entries[@]}"; do
    for p in 0 1 2 3 4 5; do [ "${order1[$p]}" = "$t" ] && key $((p + 1)); done
    key Right
done
vx_wait on_disk "${order1[0]}:1" "${order1[1]}:2" "${order1[2]}:3" "${order1[3]}:4" "${order1[4]}:5" "${order1[5]}:6"
vx_close
[ "$(cat "$folder/vote.txt")" = "$shuffled_ballot" ] || fail "the shuffled folder's ballot differs from the plain one's"
[ -e "$folder/play-order.txt" ] && fail "a plain folder got a play-order.txt"

# Stale, broken and missing orders are drawn again and said: the new one is seed 2's.
folder=$one
for case in stale broken missing; do
    case $case in
        stale) sed -i 's|Mix/c.mod|Mix/z.mod|' "$folder/play-order.txt"; said="does not fit vote.txt" ;;
        broken) printf 'garbage\0\377\r\n' >"$folder/play-order.txt"; said="is not a play order" ;;
        missing) rm "$folder/play-order.txt"; said="is missing" ;;
    esac
    start VEXOMIR_TEST_ORDER_SEED=2
    vx_wait test "$(kept_order 2>/dev/null)" = "${order2[*]}"
    grep -q "play-order.txt $said: a new play order was drawn" "$folder.log.err" || fail "$case: not said: $(vx_stderr)"
    vx_close
done
# One that can be neither read nor written (a folder at its name) is said too, and a new order
# lasts the session.
rm "$folder/play-order.txt" && mkdir "$folder/play-order.txt"
start VEXOMIR_TEST_ORDER_SEED=2
key Home 0
vx_wait on_disk "${order1[0]}:1" "${order1[1]}:2" "${order1[2]}:3" "${order1[3]}:4" "${order1[4]}:5" "${order1[5]}:6" "${order2[0]}:10"
grep -q "play-order.txt cannot be written" "$folder.log.err" || fail "unwritable: not said: $(vx_stderr)"
vx_close

# Without a seed, the system's random source: two copies of twelve entries (no modules needed)
# draw the same order once in 479 million.
for copy in r1 r2; do
    vx_folder "$copy"
    marks=()
    for i in $(seq 10 21); do marks+=("e$i.mod:[x]"); done
    vx_block Mix "${marks[@]}"
    printf 'order shuffled\n' >"$folder/shuffle.txt"
    start
    vx_wait test -s "$folder/play-order.txt"
    vx_close
done
[ "$(grep -c '^Mix/' "$WORK/r1/play-order.txt")" = 12 ] || fail "an unseeded draw did not keep twelve entries"
cmp -s "$WORK/r1/play-order.txt" "$WORK/r2/play-order.txt" && fail "two unseeded copies drew the same order"
echo "order: ok"
