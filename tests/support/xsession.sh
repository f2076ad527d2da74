# Real X sessions for end-to-end tests: Xvfb on a free display, an optional window manager,
# windows found by name, screenshots and pixels. Source it from a bash test:
#
#   source "$SOURCE_DIR/tests/support/xsession.sh"
#   xsession_start                     # Xvfb (1280x1024x24), exports DISPLAY and XSESSION_TMP
#   xsession_start_wm                  # optional: openbox, returns once it manages windows
#   "$program" & xsession_defer "kill $! 2>/dev/null"
#   id=$(xsession_wait_window Vexomir) # a mapped window with exactly that name (30 s at most)
#   xsession_screenshot "$XSESSION_TMP/shot.png"
#   [ "$(xsession_pixel "$XSESSION_TMP/shot.png" 10 20)" = "#FFFF11" ]
#
# Functions (each returns non-zero, with a message on stderr, when it fails or times out):
#   xsession_start [WxHxD]          start Xvfb with -displayfd (a free display, safe in parallel);
#                                   sets DISPLAY, XSESSION_TMP (a private temporary folder),
#                                   XSESSION_XVFB_PID; installs an EXIT trap that cleans up and
#                                   then runs the EXIT trap the script had before, if any
#   xsession_start_wm               start openbox; waits until it handles new windows
#   xsession_defer COMMAND          run COMMAND (a string, run by eval) at exit, before the
#                                   server is stopped; latest first
#   xsession_poll SECONDS CMD...    run CMD every 0.1 s until it succeeds; fails after SECONDS
#   xsession_wait_window NAME [S]   print the id of a viewable window named exactly NAME
#   xsession_wait_gone ID [S]       wait until window ID no longer exists
#   xsession_geometry ID            print "X Y WIDTH HEIGHT": the window's position on the
#                                   screen and its size, borders excluded
#   xsession_screenshot FILE        the whole screen as an image (import -window root)
#   xsession_pixel FILE X Y         print the pixel's colour as #RRGGBB (upper case)
#   xsession_kill_server            stop the X server now (as at logout); cleanup still runs
#   xsession_cleanup                what the EXIT trap runs; safe to call twice
#
# Timeouts are generous on purpose: tests run in parallel and under sanitizers.

XSESSION_TMP=
XSESSION_XVFB_PID=
XSESSION_WM_PID=
XSESSION_DEFERRED=()
XSESSION_PREVIOUS_TRAP=

xsession_start() {
    local screen=${1:-1280x1024x24}
    XSESSION_TMP=$(mktemp -d "${TMPDIR:-/tmp}/xsession.XXXXXX") || return 1
    local previous
    previous=$(trap -p EXIT)
    if [ -n "$previous" ]; then
        eval "set -- $previous"  # trap -- 'COMMAND' EXIT
        [ "$3" = xsession_cleanup ] || XSESSION_PREVIOUS_TRAP=$3
    fi
    trap xsession_cleanup EXIT
    : >"$XSESSION_TMP/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
        3>"$XSESSION_TMP/display" >"$XSESSION_TMP/xvfb.log" 2>&1 &
    XSESSION_XVFB_PID=$!
    if ! xsession_poll 30 grep -q '[0-9]' "$XSESSION_TMP/display" 2>/dev/null; then
        echo "xsession: Xvfb did not start:" >&2
        cat "$XSESSION_TMP/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(tr -dc 0-9 <"$XSESSION_TMP/display")"
    xsession_poll 30 xdpyinfo >/dev/null 2>&1 \
        || { echo "xsession: display $DISPLAY does not answer" >&2; return 1; }
}

xsession_start_wm() {
    # openbox announces itself (_NET_SUPPORTING_WM_CHECK) early in its start-up, and a map
    # request that comes in after that but before its event loop runs stays in openbox's own
    # queue until some later event wakes it: the window is never shown. The start-up command
    # runs only once openbox is about to enter that loop, so its mark is the ready sign.
    local ready="$XSESSION_TMP/openbox.ready"
    openbox --sm-disable --startup "touch '$ready'" >"$XSESSION_TMP/openbox.log" 2>&1 &
    XSESSION_WM_PID=$!
    xsession_poll 30 test -e "$ready" \
        || { echo "xsession: openbox did not start" >&2; cat "$XSESSION_TMP/openbox.log" >&2; return 1; }
}

xsession_defer() {
    XSESSION_DEFERRED+=("$1")
}

xsession_poll() {
    local seconds=$1; shift
    local tries=$((seconds * 10))
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

xsession__viewable() { # id
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

xsession__find() { # name, output file
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        if xsession__viewable "$id"; then
            echo "$id" >"$2"
            return 0
        fi
    done
    return 1
}

# A window manager starved on two busy cores can take half a minute to map a window: the bound
# is a minute unless one is given.
xsession_wait_window() {
    local name=$1 seconds=${2:-60} found="$XSESSION_TMP/found.$$.$RANDOM"
    if ! xsession_poll "$seconds" xsession__find "$name" "$found"; then
        echo "xsession: no window named '$name' within ${seconds}s" >&2
        return 1
    fi
    cat "$found"
    rm -f "$found"
}

xsession_wait_gone() {
    local id=$1 seconds=${2:-30}
    xsession_poll "$seconds" sh -c "! xwininfo -id $id >/dev/null 2>&1" \
        || { echo "xsession: window $id still exists after ${seconds}s" >&2; return 1; }
}

xsession_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        END { if (w == "") exit 1; print x, y, w, h }'
}

xsession_screenshot() {
    import -window root "$1" || { echo "xsession: screenshot failed" >&2; return 1; }
}

xsession_pixel() {
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- \
        | awk 'NR == 2 { for (i = 1; i <= NF; i++) if ($i ~ /^#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]/) { print toupper(substr($i, 1, 7)); exit } }'
}

xsession_kill_server() {
    if [ -n "$XSESSION_XVFB_PID" ]; then
        kill "$XSESSION_XVFB_PID" 2>/dev/null
        wait "$XSESSION_XVFB_PID" 2>/dev/null
        XSESSION_XVFB_PID=
    fi
}

xsession_cleanup() {
    local i
    for ((i = ${#XSESSION_DEFERRED[@]} - 1; i >= 0; i--)); do
        eval "${XSESSION_DEFERRED[i]}" || true
    done
    XSESSION_DEFERRED=()
    if [ -n "$XSESSION_WM_PID" ]; then
        kill "$XSESSION_WM_PID" 2>/dev/null
        wait "$XSESSION_WM_PID" 2>/dev/null
        XSESSION_WM_PID=
    fi
    xsession_kill_server
    if [ -n "$XSESSION_TMP" ]; then
        rm -rf "$XSESSION_TMP"
        XSESSION_TMP=
    fi
    if [ -n "$XSESSION_PREVIOUS_TRAP" ]; then
        local previous=$XSESSION_PREVIOUS_TRAP
        XSESSION_PREVIOUS_TRAP=
        eval "$previous"
    fi
}
