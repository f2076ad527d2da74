#!/usr/bin/env bash
# Keys in the real window, as the platform delivers them: scores, tracks, the keypad, the next
# entry without a vote, a held arrow that repeats, play and pause, the media keys, keys that do
# nothing, Alt+F4; the rating panel's count follows the votes. And every vote on disk at once:
# each key's score reaches vote.txt while the program runs, a kill -9 a second after a vote
# loses none, nor one after a burst of 50 score keys, and leaves nothing beside the ballot.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

tracks=(a b c d e f)
start_folder() {
    vx_folder "$1"
    local t marks=()
    for t in "${tracks[@]}"; do
        vx_tone "Mix/$t.mod" "T$t" 440
        marks+=("$t.mod:[x]")
    done
    vx_block Mix "${marks[@]}"
    vx_start
    # Without a window manager, keys go to the window under the pointer.
    vx_park
    vx_wait vx_painted
}

# on_disk MARK...: vote.txt is, byte for byte, the ballot with these marks for a..f.
on_disk() {
    local saved=$folder items=() t i=0
    for t in "${tracks[@]}"; do items+=("$t.mod:[$1]") && shift; done
    folder=$WORK/expected && rm -rf "$folder" && mkdir -p "$folder" && vx_block Mix "${items[@]}"
    folder=$saved
    cmp -s "$WORK/expected/vote.txt" "$folder/vote.txt"
}
key() { xdotool key "$@"; }

# The rating panel's count ("N of 6 rated"), as shown now.
rated() {
    local l t r b
    read -r l t r b <<<"${vx_spot[rated]}"
    vx_face "$WORK/now.ppm" && convert "$WORK/now.ppm" -crop "$((r - l))x$((b - t))+$l+$t" +repage -depth 8 "ppm:$1"
}
rated_is() { rated "$WORK/rated-now.ppm" && vx__same "$WORK/rated-now.ppm" "$1"; }

start_folder keys
rated "$WORK/rated0.ppm"
key 7
vx_wait vx_check lit:score7
vx_wait on_disk 7 x x x x x
rated_is "$WORK/rated0.ppm" && fail "the rated count did not change with the first vote"
rated "$WORK/rated1.ppm"
key Right 2
vx_wait on_disk 7 2 x x x x
rated_is "$WORK/rated1.ppm" && fail "the rated count did not change with the second vote"
# The keypad's digits, 0 for 10, End and Home, and the two keys for no vote.
key End KP_9
vx_wait on_disk 7 2 x x x 9
key Home 0 Left Left
vx_wait vx_check lit:score0
key 5 Home BackSpace
vx_wait on_disk x 2 x x 5 9
key Right x Right
vx_wait on_disk x x x x 5 9
key Left 8
vx_wait on_disk x 8 x x 5 9
# The next entry without a vote, in play order, wrapping: from b, c; from c on, d.
key u 4 u 6
vx_wait on_disk x 8 4 6 5 9
# Keys that do nothing; the window stays, the track too: the next score is d's.
key Escape Tab Return F1 q Delete ctrl+3 ctrl+Right shift+space
key 3
vx_wait on_disk x 8 4 3 5 9
kill -0 "$vx_pid" 2>/dev/null || fail "a key closed the window"
# Space plays, pauses and resumes; the media keys play, pause, stop and change tracks.
key space
vx_wait vx_check lit:play
key space
vx_wait vx_check plain:play
key space
vx_wait vx_check lit:play
key XF86AudioPlay
vx_wait vx_check plain:play
key XF86AudioPlay
vx_wait vx_check lit:play
key XF86AudioStop
vx_wait vx_check plain:play
key Home XF86AudioNext XF86AudioNext XF86AudioPrev 1
vx_wait on_disk x 1 4 3 5 9
# Alt+F4 closes, saving, as the window manager's close does.
key alt+F4
vx_wait_exit
[ "$vx_status" = 0 ] || fail "exit status $vx_status after Alt+F4"
on_disk x 1 4 3 5 9 || fail "not saved at Alt+F4: $(cat "$folder/vote.txt")"

# A held arrow repeats: with the first track's information saved, and the second's, the
# window shows another one only once the press has repeated; the score then given is on a
# later track.
vx_folder held
held=()
for i in $(seq 0 59); do
    vx_tone "Long/t$i.mod" "Track $i" 440
    held+=("t$i.mod:[x]")
done
vx_block Long "${held[@]}"
vx_start
vx_park
vx_wait vx_painted
vx_info "$WORK/held0.ppm"
key Right
vx_wait vx_info_not "$WORK/held0.ppm"
vx_info "$WORK/held1.ppm"
key Left
vx_wait vx_info_is "$WORK/held0.ppm"
further() { vx_info_not "$WORK/held0.ppm" && vx_info_not "$WORK/held1.ppm"; }
xdotool keydown Right
vx_wait further
xdotool keyup Right
key 7
xsession_poll 30 grep -q '^t[0-9]*\.mod: *\[7\]' "$folder/vote.txt" || fail "the score after the held arrow was not saved"
grep -q '^t[01]\.mod: *\[7\]' "$folder/vote.txt" && fail "a held arrow moved only once"
vx_click close
vx_wait_exit

# A burst of 50 score keys on one track, then kill -9 (Windows: TerminateProcess) once the
# last is on disk: the file is whole and holds it.
start_folder burst
burst=()
for i in $(seq 49); do burst+=($((i % 10))); done
key Right "${burst[@]}" 6
vx_wait on_disk x 6 x x x x
rated_is "$WORK/rated1.ppm" || fail "one vote of six is not shown as the first one was"
kill -9 "$vx_pid"
wait "$vx_pid" 2>/dev/null
on_disk x 6 x x x x || fail "the ballot after kill -9: $(cat "$folder/vote.txt")"
# Hidden names too (the writer's temporary files are); the lock file is the one a killed copy
# leaves on Linux, free for the next.
left=$(ls -A "$folder" | grep -v '^\(vote.txt\|Mix\|\.vote\.txt\.lock\)$')
[ -z "$left" ] || fail "left beside the ballot: $left"

# On disk within a second: the vote has been given once the window shows it lit; a kill -9 a
# second after that finds it in vote.txt. The second is the promise, so it is waited out.
start_folder second
key 4
vx_wait vx_check lit:score4
sleep 1
kill -9 "$vx_pid"
wait "$vx_pid" 2>/dev/null
on_disk 4 x x x x x || fail "a vote a second old is not on disk at kill -9: $(cat "$folder/vote.txt")"
echo "keys: every row's key acts in the real window; each vote is on disk before a kill -9"
