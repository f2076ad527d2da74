#!/usr/bin/env bash
# Ballots the voter cannot vote on as usual, in the real window: missing, listing no entries,
# unreadable (a FIFO, a link leading nowhere or in a loop), all said in the window and on
# stderr, nothing works but mail, nothing written; a byte-order mark (read past, not written);
# read-only (said from the start, left unchanged; the close that cannot save keeps the window
# once); in a shared folder that may not be written (saved in place); a save that fails while
# running (said, file unchanged); and no display at all (a message, a failed status, the
# ballot not read).
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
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
    vx_tone Mix/b.mod Beta 330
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
[ "$vx_status" = 0 ] || fail "the normal ballot: exit status $vx_status after SIGTERM"

# Nothing to vote on. A FIFO would block a reader for ever: the window must still come (vx_start
# fails after a bounded wait).
for case in missing empty fifo dangling loop; do
    vx_folder "$case"
    case $case in
    empty)
        printf 'Notes before any block\r\n- Category Empty -\r\n\r\n------------------\r\n------------------\r\n' \
            >"$folder/vote.txt"
        cp "$folder/vote.txt" "$folder.orig" ;;
    fifo) mkfifo "$folder/vote.txt" ;;
    dangling) ln -s nowhere.txt "$folder/vote.txt" ;;
    loop) ln -s vote.txt "$folder/vote.txt" ;;
    esac
    # The voter's copy of the program lies in the test's temporary folder, where it would take
    # itself for one an archive tool unpacked alone (folder.sh tests that).
    vx_start TMPDIR="$folder"
    vx_park
    vx_wait vx_painted
    for button in next previous play stop score5 votefile; do vx_click "$button"; done
    vx_move mail                        # comes after the clicks: all of them were handled
    vx_wait vx_check lit:mail
    vx_check plain:score0 plain:score5 || fail "$case: a score is lit without a ballot"
    vx_click close
    vx_wait_exit
    [ "$vx_status" = 0 ] || fail "$case: exit status $vx_status"
    case $case in
    missing)
        expect_stderr "vexomir: No vote.txt in this folder"
        [ -z "$(ls -A "$folder")" ] || fail "missing: files were made: $(ls -A "$folder")" ;;
    empty)
        expect_stderr "vexomir: vote.txt lists no entries"
        cmp -s "$folder/vote.txt" "$folder.orig" || fail "empty: the ballot was rewritten" ;;
    fifo)
        expect_stderr "vexomir: vote.txt cannot be read"
        [ -p "$folder/vote.txt" ] || fail "fifo: replaced" ;;
    *)
        expect_stderr "vexomir: vote.txt cannot be read"
        [ -L "$folder/vote.txt" ] || fail "$case: the link was replaced" ;;
    esac
    [ "$(ls -A "$folder")" = "$(ls -A "$folder" | grep -x vote.txt)" ] || fail "$case: files were made: $(ls -A "$folder")"
done

# A byte-order mark before the first header, as Windows editors write: the first category and
# its votes are offered and kept, and the mark is not written back.
vx_folder byte-order-mark
vx_tone First/a.mod Alpha 440
vx_tone Second/b.mod Bravo 440
printf '\xEF\xBB\xBF' >"$folder/vote.txt"
vx_block First "a.mod:[6]"
vx_block Second "b.mod:[x]"
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$folder"
vx_start
vx_park
vx_wait vx_check lit:score6
vx_click next
vx_click score2
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "byte-order mark: exit status $vx_status"
mv "$folder/vote.txt" "$folder/vote.txt.saved"
vx_block First "a.mod:[6]"
vx_block Second "b.mod:[2]"
cmp -s "$folder/vote.txt" "$folder/vote.txt.saved" \
    || fail "byte-order mark: saved $(head -c 60 "$folder/vote.txt.saved" | od -c | head -3)"

# Read-only, the file alone or with its folder: warned from the start, the vote kept from the
# file. The close that cannot save keeps the window once and says why; the next one closes.
for case in file folder; do
    vx_folder "read-only-$case"
    normal_ballot
    chmod 444 "$folder/vote.txt"
    [ "$case" = folder ] && chmod 555 "$folder"
    vx_start
    vx_park
    vx_wait vx_painted
    vx_info "$WORK/warned.ppm"
    vx__same "$WORK/warned.ppm" "$WORK/normal.ppm" && fail "read-only $case: no warning in the window"
    [ "$(head -1 "$folder.log.err")" = "vexomir: vote.txt is read-only: votes cannot be saved" ] \
        || fail "read-only $case: stderr was '$(vx_stderr)'"
    vx_click score8
    vx_click close
    vx_park
    vx_wait vx_info_not "$WORK/warned.ppm"
    kill -0 "$vx_pid" || fail "read-only $case: the window closed on a failed save"
    [ "$(sed -n 2p "$folder.log.err")" = "vexomir: vote.txt was not saved: File is read-only" ] \
        || fail "read-only $case: stderr was '$(vx_stderr)'"
    vx_click close
    vx_wait_exit
    [ "$vx_status" = 1 ] || fail "read-only $case: exit status $vx_status"
    cmp -s "$folder/vote.txt" "$folder.orig" || fail "read-only $case: the ballot changed"
done

# A shared folder: the ballot may be written, its folder not. No warning; saved in place.
vx_folder shared-folder
normal_ballot
chmod 555 "$folder"
vx_start
vx_park
vx_wait vx_info_is "$WORK/normal.ppm"
vx_click score9
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "shared folder: exit status $vx_status: $(vx_stderr)"
[ -z "$(vx_stderr)" ] || fail "shared folder: stderr was '$(vx_stderr)'"
chmod 755 "$folder"
mv "$folder/vote.txt" "$folder/vote.txt.saved"
vx_block Mix "a.mod:[9]" "b.mod:[4]"
cmp -s "$folder/vote.txt" "$folder/vote.txt.saved" || fail "shared folder: the vote was not saved"

# A save that fails all the same: the ballot and its folder turn read-only while the program
# runs. The vote-file button then does not open the old file.
vx_folder failing
normal_ballot
vx_start
vx_park
vx_wait vx_info_is "$WORK/normal.ppm"
chmod 444 "$folder/vote.txt"
chmod 555 "$folder"
vx_click score6
vx_click votefile
vx_park
vx_wait vx_info_not "$WORK/normal.ppm"
[ "$(vx_stderr)" = "vexomir: vote.txt was not saved: File is read-only" ] \
    || fail "failing save: stderr was '$(vx_stderr)'"
vx_click mail                      # comes after the vote-file click: that one was handled
vx_wait test -e "$WORK/opened.0"
# The file on disk lacks the vote: the link's text carries the ballot as it is now.
sed 's/^\(a\.mod: *\)\[x\]/\1[6]/' "$folder.orig" >"$WORK/failing-ballot.txt"
vx_ballot_link "$WORK/opened.0" "$WORK/failing-ballot.txt"
vx_click close
vx_park
# The vote file, the mail (which saves before handing in) and the close each said it.
said_thrice() { [ "$(grep -c 'was not saved' "$folder.log.err")" = 3 ]; }
vx_wait said_thrice
kill -0 "$vx_pid" || fail "failing save: the window closed on a failed save"
vx_click close
vx_wait_exit
[ "$vx_status" = 1 ] || fail "failing save: exit status $vx_status"
cmp -s "$folder/vote.txt" "$folder.orig" || fail "failing save: the ballot changed"

# A full disk, as a file size limit the program runs under (the signal it raises ignored, so
# the write fails as on a full disk): the vote is not saved and the window says so; once there
# is room again the save is tried again by itself, within a few seconds, and the notice goes.
vx_folder full-disk
normal_ballot
trap '' XFSZ
vx_start prlimit --fsize=64:unlimited --
trap - XFSZ
vx_park
vx_wait vx_info_is "$WORK/normal.ppm"
vx_click score9
said_full() { grep -q '^vexomir: vote.txt was not saved: File too large$' "$folder.log.err"; }
vx_wait said_full
vx_park
vx_wait vx_info_not "$WORK/normal.ppm"
cmp -s "$folder/vote.txt" "$folder.orig" || fail "full disk: the ballot changed"
# As the program's own user: root in a container may not change another user's limits.
"${vx_runner[@]}" prlimit --pid "$vx_pid" --fsize=unlimited:unlimited || fail "full disk: the limit stays"
saved_again() { grep -q '^a.mod: *\[9\]' "$folder/vote.txt"; }
vx_wait saved_again
vx_wait vx_info_is "$WORK/normal.ppm"
[ "$(grep -c 'was not saved' "$folder.log.err")" = 1 ] \
    || fail "full disk: the retries said it again: $(vx_stderr)"
vx_close

# No display: the window cannot open; the ballot is not read, so nothing is said about it.
vx_folder no-display
(cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$VEXOMIR") >"$folder.log.out" 2>"$folder.log.err"
status=$?
[ "$status" != 0 ] || fail "no display: exit status 0"
grep -q "^vexomir: the window could not be opened" "$folder.log.err" || fail "no display: stderr was '$(vx_stderr)'"
grep -q "vote.txt" "$folder.log.err" && fail "no display: the ballot was read: $(vx_stderr)"
[ -z "$(ls -A "$folder")" ] || fail "no display: files were made"
echo "ballot: missing, empty, read-only, failing and no display handled as expected"
