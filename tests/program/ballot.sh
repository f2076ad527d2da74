#!/usr/bin/env bash
# Ballots the voter cannot vote on as usual, in the real window: missing or listing no entries
# (said in the window and on stderr, nothing works but mail, nothing written), read-only (said
# from the start, left unchanged), a save that fails while running (said, file unchanged), and
# no display at all (a message, a failed status, the ballot not read).
set -uo pipefail
source "$SOURCE_DIR/tests/program/session.sh"
vx_init
vx_recorder
vx_as_voter
chmod 777 "$WORK"   # the recorder runs as the voter too

expect_stderr() { # exact text
    [ "$(vx_stderr)" = "$1" ] || fail "$folder: stderr was '$(vx_stderr)', not '$1'"
}

# What the information area shows for a good ballot, to tell a message from it.
normal_ballot() {
    vx_tone Mix/a.mod Alpha 440
    vx_block Mix "a.mod:[x]" "b.mod:[4]"
    cp "$folder/vote.txt" "$folder.orig"
    [ "$(id -u)" = 0 ] && chown -R 65534:65534 "$folder"
}
vx_folder normal
normal_ballot
vx_start
vx_park
vx_wait vx_painted
vx_info "$WORK/normal.ppm"
kill "$vx_pid"
vx_wait_exit

# Nothing to vote on.
for case in missing empty; do
    vx_folder "$case"
    if [ "$case" = empty ]; then
        printf 'Notes before any block\r\n- Category Empty -\r\n\r\n------------------\r\n------------------\r\n' \
            >"$folder/vote.txt"
        cp "$folder/vote.txt" "$folder.orig"
    fi
    vx_start
    vx_park
    vx_wait vx_painted
    for button in next previous play stop score5 votefile; do vx_click "$button"; done
    vx_move mail                        # comes after the clicks: all of them were handled
    vx_wait vx_check lit:mail
    vx_check plain:score0 plain:score5 || fail "$case: a score is lit without a ballot"
    vx_click close
    vx_wait_exit
    [ "$vx_status" = 0 ] || fail "$case: exit status $vx_status"
    if [ "$case" = missing ]; then
        expect_stderr "vexomir: No vote.txt in this folder"
        [ -z "$(ls -A "$folder")" ] || fail "missing: files were made: $(ls -A "$folder")"
    else
        expect_stderr "vexomir: vote.txt lists no entries"
        cmp -s "$folder/vote.txt" "$folder.orig" || fail "empty: the ballot was rewritten"
    fi
done

# Read-only, as a file and as a folder: warned from the start, the vote kept from the file.
for case in file folder; do
    vx_folder "read-only-$case"
    normal_ballot
    if [ "$case" = file ]; then chmod 444 "$folder/vote.txt"; else chmod 555 "$folder"; fi
    vx_start
    vx_park
    vx_wait vx_painted
    vx_info_not "$WORK/normal.ppm" || fail "read-only $case: no warning in the window"
    [ "$(head -1 "$folder.log.err")" = "vexomir: vote.txt is read-only: votes cannot be saved" ] \
        || fail "read-only $case: stderr was '$(vx_stderr)'"
    vx_click score8
    vx_click close
    vx_wait_exit
    [ "$vx_status" = 1 ] || fail "read-only $case: exit status $vx_status"
    [ "$(sed -n 2p "$folder.log.err")" = "vexomir: vote.txt was not saved: ${case^} is read-only" ] \
        || fail "read-only $case: stderr was '$(vx_stderr)'"
    cmp -s "$folder/vote.txt" "$folder.orig" || fail "read-only $case: the ballot changed"
done

# A save that fails all the same: the folder turns read-only while the program runs.
vx_folder failing
normal_ballot
vx_start
vx_park
vx_wait vx_info_is "$WORK/normal.ppm"
chmod 555 "$folder"
vx_click score6
vx_click votefile
vx_park
vx_wait vx_info_not "$WORK/normal.ppm"
[ "$(vx_stderr)" = "vexomir: vote.txt was not saved: Folder is read-only" ] \
    || fail "failing save: stderr was '$(vx_stderr)'"
vx_click close
vx_wait_exit
[ "$vx_status" = 1 ] || fail "failing save: exit status $vx_status"
cmp -s "$folder/vote.txt" "$folder.orig" || fail "failing save: the ballot changed"

# No display: the window cannot open; the ballot is not read, so nothing is said about it.
vx_folder no-display
(cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$VEXOMIR") >"$folder.log.out" 2>"$folder.log.err"
status=$?
[ "$status" != 0 ] || fail "no display: exit status 0"
grep -q "^vexomir: the window could not be opened" "$folder.log.err" || fail "no display: stderr was '$(vx_stderr)'"
grep -q "vote.txt" "$folder.log.err" && fail "no display: the ballot was read: $(vx_stderr)"
[ -z "$(ls -A "$folder")" ] || fail "no display: files were made"
echo "ballot: missing, empty, read-only, failing and no display handled as expected"
