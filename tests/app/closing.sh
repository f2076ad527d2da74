#!/usr/bin/env bash
# Every way of closing the real window saves the ballot with the marks given: the close mark,
# the window manager's close (openbox, wmctrl -c) and SIGTERM. When that save fails, the
# voter's close keeps the window once, showing why, and the next close really closes; the end
# of the session (SIGTERM) does not wait.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init wm

for method in close-mark window-manager sigterm; do
    vx_folder "$method"
    vx_tone Chip/a.mod Alpha 440
    vx_tone Chip/b.mod Bravo 440
    vx_tone Tracked/c.mod Charlie 440
    vx_tone Tracked/d.mod Delta 440
    vx_block Chip "a.mod:[x]" "b.mod:[5]"
    vx_block Tracked "c.mod:[x]" "d.mod:[2]"
    vx_start
    vx_park
    vx_wait vx_painted
    # Track a gets 7, b 10, c a vote taken back, d keeps its 2.
    for button in score7 next score10 next score3 score0 next; do
        vx_click "$button"
    done
    vx_park
    vx_wait vx_check lit:score2
    case $method in
    close-mark) vx_click close ;;
    window-manager) wmctrl -c Vexomir || fail "wmctrl found no window" ;;
    sigterm) kill -TERM "$vx_pid" ;;
    esac
    vx_wait_exit
    [ "$vx_status" = 0 ] || fail "$method: exit status $vx_status"
    mv "$folder/vote.txt" "$folder/vote.txt.saved"
    vx_block Chip "a.mod:[7]" "b.mod:[10]"
    vx_block Tracked "c.mod:[x]" "d.mod:[2]"
    cmp -s "$folder/vote.txt" "$folder/vote.txt.saved" \
        || fail "$method: the saved ballot differs: $(diff <(cat -A "$folder/vote.txt") <(cat -A "$folder/vote.txt.saved"))"
done
# A folder in the ballot's place makes every save fail (even for root).
for method in close-mark window-manager sigterm mended; do
    vx_folder "failing-$method"
    vx_tone Chip/a.mod Alpha 440
    vx_block Chip "a.mod:[x]"
    vx_start
    vx_park
    vx_wait vx_painted
    vx_info "$WORK/normal.ppm"
    mv "$folder/vote.txt" "$folder/kept.txt"
    mkdir "$folder/vote.txt"
    vx_click score7
    close() {
        case $method in
        window-manager) wmctrl -c Vexomir || fail "wmctrl found no window" ;;
        sigterm) kill -TERM "$vx_pid" ;;
        *) vx_click close ;;
        esac
    }
    close
    if [ "$method" = sigterm ]; then
        vx_wait_exit
        [ "$vx_status" = 1 ] || fail "$method: exit status $vx_status"
        continue
    fi
    vx_park
    vx_wait vx_info_not "$WORK/normal.ppm"
    kill -0 "$vx_pid" || fail "$method: the window closed on a failed save"
    [ "$(vx_stderr)" = "vexomir: vote.txt was not saved: Is a directory" ] \
        || fail "$method: stderr was '$(vx_stderr)'"
    if [ "$method" = mended ]; then
        rmdir "$folder/vote.txt" && mv "$folder/kept.txt" "$folder/vote.txt"
    fi
    close
    vx_wait_exit
    if [ "$method" = mended ]; then
        [ "$vx_status" = 0 ] || fail "$method: exit status $vx_status"
        grep -q '^a.mod: *\[7\]' "$folder/vote.txt" || fail "$method: the vote was not saved"
    else
        [ "$vx_status" = 1 ] || fail "$method: exit status $vx_status"
        [ -d "$folder/vote.txt" ] || fail "$method: the folder in the ballot's place is gone"
    fi
done
echo "closing: the close mark, the window manager and SIGTERM all save the marks; a failed save keeps the window once"
