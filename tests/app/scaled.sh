#!/usr/bin/env bash
# A desktop at 2x (Xft.dpi 192 on X, LogPixels 192 under Wine): the window is 928 x 962 at the
# top-left, its face the 1x face with every pixel doubled, and each button, clicked at its
# scaled middle, does what it does (lighting, the scores, the transport, the vote file, the
# mail, the close that saves). At 96 DPI the window stays 464 x 481.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init
vx_recorder
unset XCOMPOSEFILE

# The desktop's scale, as the system keeps it.
desktop_dpi() { # dpi
    if [ -n "${VEXOMIR_EXE:-}" ]; then
        local key
        for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
            "$SOURCE_DIR/tests/windows/wine-run.sh" reg add "$key" /v LogPixels /t REG_DWORD \
                /d "$1" /f >/dev/null 2>&1 || fail "cannot set LogPixels in $key"
        done
    else
        printf 'Xft.dpi:\t%s\n' "$1" | xrdb -nocpp -merge || fail "xrdb failed"
    fi
}
# The prefix is shared with the other tests: it goes back to 96 DPI.
[ -n "${VEXOMIR_EXE:-}" ] && xsession_defer "$(declare -f desktop_dpi fail); desktop_dpi 96"

ballot() {
    vx_tone Mix/a.mod Alpha 440
    vx_tone Mix/b.mod Bravo 660
    vx_block Mix "a.mod:[x]" "b.mod:[x]"
}

# The same state at 1x, for the face to compare with.
desktop_dpi 96
vx_folder plain
ballot
vx_start
[ "$(xsession_geometry "$vx_window")" = "0 0 464 481" ] \
    || fail "at 96 DPI the window is at $(xsession_geometry "$vx_window")"
vx_click score4
vx_move score7
vx_wait vx_check lit:score4 lit:score7
vx_face "$WORK/face-1x.ppm" || fail "no face at 96 DPI"
vx_close

desktop_dpi 192
vx_folder scaled
ballot
vx_start
[ "$(xsession_geometry "$vx_window")" = "0 0 928 962" ] \
    || fail "at 192 DPI the window is at $(xsession_geometry "$vx_window"), not 0 0 928 962"
vx_scale=2
vx_click score4
vx_move score7
vx_wait vx_check lit:score4 lit:score7
# The face, every pixel a 2 x 2 square of the window's.
vx_face "$WORK/face-2x.ppm"
cmp -s "$WORK/face-2x.ppm" "$WORK/face-1x.ppm" || fail "the face at 2x is not the face at 1x"
vx_scale=1 vx_face "$WORK/window-2x.ppm"
convert "$WORK/face-1x.ppm" -sample '928x962!' "$WORK/doubled.ppm"
cmp -s "$WORK/window-2x.ppm" "$WORK/doubled.ppm" || fail "the window is not the face pixel-doubled"

# Every score button, then the transport.
for score in 0 1 2 3 4 5 6 7 8 9 10; do
    vx_click "score$score"
    vx_park
    vx_wait vx_check "lit:score$score"
done
vx_info "$WORK/first-track.ppm"
vx_click next
vx_park
vx_wait vx_info_not "$WORK/first-track.ppm"
vx_wait vx_check lit:score0          # the second track has no vote yet
vx_click previous
vx_park
vx_wait vx_info_is "$WORK/first-track.ppm"
vx_wait vx_check lit:score10
vx_click play
vx_park
vx_wait vx_check lit:play
vx_click stop
vx_park
vx_wait vx_check plain:play
vx_click votefile
vx_wait vx_opened 0
grep -q '^a.mod: *\[10\]' "$WORK/opened.0.content" || fail "the vote file opened without the vote"
vx_click mail
vx_wait vx_opened 1
vx_handed_in "$WORK/opened.1" "$folder/vote.txt"
vx_close
grep -q '^a.mod: *\[10\]' "$folder/vote.txt" || fail "the close did not save the vote"
# GDK_SCALE asks for 3x, which the 1280 x 1024 screen cannot hold: the largest that fits, 2x.
if [ -z "${VEXOMIR_EXE:-}" ]; then
    desktop_dpi 96
    vx_folder gdk
    ballot
    vx_start GDK_SCALE=3
    [ "$(xsession_geometry "$vx_window")" = "0 0 928 962" ] \
        || fail "GDK_SCALE=3: the window is at $(xsession_geometry "$vx_window"), not 0 0 928 962"
    vx_wait vx_painted
    vx_close
fi
echo "scaled: 928 x 962 at 192 DPI, the face pixel-doubled, every button at its scaled place"
