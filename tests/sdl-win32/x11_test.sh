#!/usr/bin/env bash
# The Win32 layer in real windows: the probe program (probe.cpp) under Xvfb, driven with xdotool,
# with and without a window manager. Usage: x11_test.sh CASE PROBE BITMAP_DIR SOURCE_DIR HOLDING_WM
# CASE: face, nodisplay, drag, pointer, signals, display-lost, close-then-display-lost, openbox,
# late-map, never-mapped. HOLDING_WM: the window manager that is slow to map (holding_wm.cpp).
set -uo pipefail
case_name=$1 probe=$2 bitmaps=$3 source_dir=$4 holding_wm=$5
source "$source_dir/tests/support/xsession.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # description, command...
    local what=$1; shift
    "$@" || fail "$what"
}

log=
probe_pid=
probe_not_shown() { # what there is to see when the probe's window does not appear
    kill -0 "$probe_pid" 2>/dev/null && echo "the probe still runs" || echo "the probe has ended"
    echo "its output:"; cat "$log" "$log.err"
    echo "the windows:"; xwininfo -root -tree 2>&1 | grep -v '^ *$' | head -n 30
    if [ -n "$XSESSION_WM_PID" ]; then
        kill -0 "$XSESSION_WM_PID" 2>/dev/null && echo "openbox still runs" || echo "openbox has ended"
        cat "$XSESSION_TMP/openbox.log"
    fi
}
run_probe() { # in the background, its output in $log and $log.err
    log="$XSESSION_TMP/probe.$RANDOM.log"
    "$probe" >"$log" 2>"$log.err" &
    probe_pid=$!
    xsession_defer "kill -KILL $probe_pid 2>/dev/null"  # a probe that hangs ignores SIGTERM
}
start_probe() {
    run_probe
    window=$(xsession_wait_window Vexomir) || { probe_not_shown; exit 1; }
    wait_line "WM_PAINT 0 0" || exit 1
}
wait_line() { # the probe printed this line
    xsession_poll 30 grep -qxF "$1" "$log" || { echo "probe never printed '$1'; it printed:"; cat "$log"; return 1; }
}
# Lines the probe printed after the first line FROM, up to the first line TO after it.
lines_between() {
    awk -v from="$1" -v to="$2" 'on && $0 == to { exit } on { print } $0 == from { on = 1 }' "$log"
}
pointer_at() { [ "$(xdotool getmouselocation --shell | grep -E '^[XY]=' | tr '\n' ' ')" = "X=$1 Y=$2 " ]; }
wait_exit() { # expected status
    local status
    xsession_poll 30 sh -c "! kill -0 $probe_pid 2>/dev/null" || { fail "probe still runs"; return 1; }
    wait "$probe_pid"
    status=$?
    [ "$status" -eq "$1" ] || { fail "probe ended with status $status, expected $1"; cat "$log.err"; }
}
# The messages of closing, in this order, each once.
expect_closed() { # extra last line or ""
    local want="WM_CLOSE 0 0
WM_DESTROY 0 0${1:+
$1}"
    local got
    got=$(grep -E '^(WM_CLOSE|WM_DESTROY|EXIT) ' "$log")
    [ "$got" = "$want" ] || fail "closing messages were: $(echo $got)"
}
start_holding_wm() { # late|never
    local wm_log="$XSESSION_TMP/holding_wm.log"
    "$holding_wm" "$1" >"$wm_log" 2>&1 &
    xsession_defer "kill $! 2>/dev/null"
    xsession_poll 30 grep -qx READY "$wm_log" \
        || { echo "the holding window manager did not start:"; cat "$wm_log"; exit 1; }
}
geometry_is() { [ "$(xsession_geometry "$window")" = "$1" ]; }
# The screenshot's region equals the same region of the image file, pixel for pixel.
same_pixels() { # shot, image, WxH+X+Y
    local differing a="$XSESSION_TMP/region-a.png" b="$XSESSION_TMP/region-b.png"
    convert "$1" -crop "$3" +repage "$a" && convert "$2" -crop "$3" +repage "$b" || return 1
    differing=$(compare -metric AE "$a" "$b" null: 2>&1)
    [ "$differing" = "0" ] || { echo "region $3: $differing pixels differ"; return 1; }
}

case $case_name in
nodisplay)
    # Without a display CreateWindowExA fails and the program can stop on its own.
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$probe" 2>/dev/null)
    status=$?
    check "no window without a display" [ "$out" = "NO_WINDOW 0 0" ]
    check "status 0 without a display" [ "$status" -eq 0 ]
    ;;
face)
    xsession_start || exit 1
    start_probe
    check "window at (0, 0), 464 x 481" geometry_is "0 0 464 481"
    check "top-level, no frame around it" sh -c "xwininfo -id $window -tree | grep -q 'Parent window id: .*(the root window)'"
    shot="$XSESSION_TMP/face.png"
    xsession_screenshot "$shot"
    check "the 256-colour image exactly" same_pixels "$shot" "$bitmaps/eight-bit.bmp" 464x200+0+0
    check "the 256-colour image below the text" same_pixels "$shot" "$bitmaps/eight-bit.bmp" 464x60+0+240
    check "the 16-colour image exactly" same_pixels "$shot" "$bitmaps/four-bit.bmp" 100x100+20+300
    # 'H' at (115, 208): its left stem is in column 1; column 0 shows the image through.
    check "text in its colour" [ "$(xsession_pixel "$shot" 116 212)" = "#FFFF11" ]
    check "text without background" \
        [ "$(xsession_pixel "$shot" 115 212)" = "$(xsession_pixel "$bitmaps/eight-bit.bmp" 115 212)" ]
    kill -TERM "$probe_pid"
    wait_exit 0
    ;;
drag)
    xsession_start || exit 1
    start_probe
    # The probe passes presses in its upper half to the caption handling.
    xdotool mousemove 100 50 mousedown 1 mousemove 180 90 mousemove 250 150 mouseup 1
    check "dragged by the pointer's offset" xsession_poll 30 geometry_is "150 100 464 481"
    wait_line "DRAGGED 0 0" || fail "the move loop did not return"
    check "the drag's press arrived" grep -qxF "WM_LBUTTONDOWN 100 50" "$log"
    # A click afterwards lands in client coordinates of the moved window. Messages keep their
    # order, so the drag's release, had it been delivered, is in the log before the click's.
    xdotool mousemove 200 450 click 1
    wait_line "WM_LBUTTONUP 50 350" || fail "no click after the drag"
    check "click after the drag" grep -qxF "WM_LBUTTONDOWN 50 350" "$log"
    check "the release ending the drag is not delivered: $(grep '^WM_LBUTTONUP' "$log" | tr '\n' ' ')" \
        [ "$(grep '^WM_LBUTTONUP' "$log")" = "WM_LBUTTONUP 50 350" ]
    ;;
pointer)
    xsession_start || exit 1
    start_probe
    # Press inside, release outside: neither the release nor the motion outside arrives.
    xdotool mousemove 50 350
    wait_line "WM_MOUSEMOVE 50 350" || exit 1
    xdotool mousedown 1
    wait_line "WM_LBUTTONDOWN 50 350" || exit 1
    xdotool mousemove 600 600 mouseup 1 mousemove 30 330
    wait_line "WM_MOUSEMOVE 30 330" || exit 1
    check "nothing between a press and the pointer's return: $(lines_between "WM_LBUTTONDOWN 50 350" "WM_MOUSEMOVE 30 330" | tr '\n' ' ')" \
        [ -z "$(lines_between "WM_LBUTTONDOWN 50 350" "WM_MOUSEMOVE 30 330")" ]
    # Leaving straight from a point delivers no motion at the window's edge.
    xdotool mousemove 60 360
    wait_line "WM_MOUSEMOVE 60 360" || exit 1
    # The pointer is back only once the server has it outside, so that the leave comes first.
    xdotool mousemove 700 700
    check "the pointer did not leave" xsession_poll 30 pointer_at 700 700
    xdotool mousemove 40 340
    wait_line "WM_MOUSEMOVE 40 340" || exit 1
    check "no motion when leaving: $(lines_between "WM_MOUSEMOVE 60 360" "WM_MOUSEMOVE 40 340" | tr '\n' ' ')" \
        [ -z "$(lines_between "WM_MOUSEMOVE 60 360" "WM_MOUSEMOVE 40 340")" ]
    check "no double-click messages" sh -c "! grep -q DBLCLK '$log'"
    ;;
signals)
    xsession_start || exit 1
    for signal in TERM HUP INT; do
        start_probe
        kill -"$signal" "$probe_pid"
        wait_exit 0
        expect_closed "EXIT 0 0"
    done
    ;;
display-lost)
    xsession_start || exit 1
    start_probe
    xsession_kill_server
    wait_exit 0
    expect_closed ""
    ;;
close-then-display-lost)
    # At logout the server often goes away while the close that SIGTERM began is still running.
    xsession_start || exit 1
    PROBE_SLOW_DESTROY=1 start_probe
    kill -TERM "$probe_pid"
    wait_line "WM_DESTROY 0 0" || exit 1
    xsession_kill_server
    wait_exit 0
    destroys=$(grep -c '^WM_DESTROY ' "$log")
    [ "$destroys" = 1 ] || fail "WM_DESTROY delivered $destroys times"
    ;;
openbox)
    xsession_start || exit 1
    xsession_start_wm || exit 1
    start_probe
    check "place and size kept under openbox" xsession_poll 30 geometry_is "0 0 464 481"
    check "openbox adds no frame" xsession_poll 30 sh -c \
        "xprop -id $window _NET_FRAME_EXTENTS | grep -q '= 0, 0, 0, 0'"
    shot="$XSESSION_TMP/openbox.png"
    xsession_screenshot "$shot"
    check "nothing drawn over the face" same_pixels "$shot" "$bitmaps/eight-bit.bmp" 464x200+0+0
    # Minimised and restored, the window paints its face again.
    paints=$(grep -c '^WM_PAINT' "$log")
    xdotool windowminimize "$window"
    check "minimised" xsession_poll 30 sh -c "xwininfo -id $window | grep -q IsUnMapped"
    wmctrl -i -a "$window"
    check "repainted when restored" xsession_poll 30 sh -c "[ \$(grep -c '^WM_PAINT' '$log') -gt $paints ]"
    xsession_screenshot "$shot"
    check "the face again after restoring" same_pixels "$shot" "$bitmaps/eight-bit.bmp" 464x200+0+0
    xdotool mousemove 100 50 mousedown 1 mousemove 180 90 mousemove 250 150 mouseup 1
    check "dragged under openbox" xsession_poll 30 geometry_is "150 100 464 481"
    wmctrl -c Vexomir
    wait_exit 0
    expect_closed "EXIT 0 0"
    ;;
late-map)
    # A window manager that keeps the map request until another request comes in, as openbox
    # does while it starts: the window appears all the same.
    xsession_start || exit 1
    start_holding_wm late
    start_probe
    check "window at (0, 0), 464 x 481" geometry_is "0 0 464 481"
    kill -TERM "$probe_pid"
    wait_exit 0
    expect_closed "EXIT 0 0"
    ;;
never-mapped)
    # A window manager that never maps the window: after a bound the program says why, closes
    # the normal way (its own shutdown runs) and ends as a failure.
    xsession_start || exit 1
    start_holding_wm never
    run_probe
    check "told why" xsession_poll 90 grep -q "did not show the window within" "$log.err"
    wait_exit 1
    expect_closed "EXIT 0 0"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] && echo "PASS: $case_name"
exit $((failures > 0))
