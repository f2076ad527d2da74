# Driving the real vexomir in a real window: voting folders, hotspots by name, clicks,
# the face cut from screenshots and compared with the skin images. Source it from a test run
# by ctest, which sets SOURCE_DIR, VEXOMIR, MODWRITER, HOTSPOT_TABLE, FACECHECK, AUDIOPROBE, SKIN_DIR.
#
#   vx_init [wm]                 X session (and openbox); WORK is a private folder
#   vx_folder NAME               a fresh voting folder $WORK/NAME, made the current one ($folder)
#   vx_tone PATH TITLE HZ        a looping one-tone module at $folder/PATH
#   vx_block CATEGORY ENTRY:MARK...   appends a category block to $folder/vote.txt
#   vx_start [VAR=VALUE...]      starts the program in $folder; sets vx_pid, vx_window
#   vx_as_voter                  later starts run as a user bound by file permissions
#   vx_click SPOT / vx_move SPOT / vx_down SPOT / vx_up SPOT / vx_park
#   vx_face FILE                 the window's face (PPM), cut from a screenshot of the screen
#   vx_scale=N                   the window shows the face at N x: spots are clicked at their
#                                scaled middles, and faces are read back at 1x
#   vx_cut FACE SPOT FILE        the spot's rectangle of a face
#   vx_wait CONDITION...         polls a condition (any command) for 30 s, fails with its name
#   vx_check lit:SPOT plain:SPOT...     the face shows each spot as in the lit / plain skin
#   vx_info FILE, vx_info_is FILE, vx_info_not FILE   what the window says: the information
#                                area and the notice above it, saved, compared
#   vx_painted                   the face is painted and the window says something there
#   vx_notice_shown              a notice shows over the instructions
#   vx_same_glyphs FACE X Y FACE X Y N [PIXELS]  the same N characters at those points,
#                                whatever colours
#   vx_painted_face FACE         vx_painted of a face already taken (2 when it cannot be read)
#   vx_differ FILE FILE          both exist and differ (a negative check that an error cannot pass)
#   vx_umlaut_start NAME, vx_notice_shows_path PATH WHAT [PIXELS]   a notice naming a folder
#                                with a letter beyond ASCII draws it as the category line does
#   vx_wait_exit                 waits for the program to end; sets vx_status
#   vx_close                     the close mark, then the end with status 0
#   vx_size_at_least FILE BYTES  the file has grown that far
#   vx_mail_link FILE [PATH]     FILE records the mail button's link, its body naming PATH
#   vx_ballot_link FILE BALLOT   FILE records a link whose text carries the ballot BALLOT
#   vx_handed_in FILE BALLOT     FILE records the mail button's hand-in of BALLOT: on Linux the
#                                link real xdg-email makes, with BALLOT attached; under Wine
#                                (no mail client registered) the link carrying it
source "$SOURCE_DIR/tests/support/xsession.sh"

declare -A vx_spot vx_spot_id
id=0
while read -r name left top right bottom; do
    vx_spot[$name]="$left $top $right $bottom"
    vx_spot_id[$name]=$id
    id=$((id + 1))
done < <("$HOTSPOT_TABLE")
vx_spot_id[info]=info
vx_spot_id[notice]=notice
vx_spot_id[said]=said
vx_spot_id[levels]=levels
vx_spot[park]="40 370 42 372"   # bare skin in the footer panel: no hotspot

# A failure leaves the screen beside the test, as <script>-failure.png in the working folder.
fail() {
    echo "FAIL: $*" >&2
    if [ -s "${folder:-}.log.err" ]; then
        echo "the program's stderr:" >&2
        head -c 20000 "$folder.log.err" >&2
    fi
    [ -n "${DISPLAY:-}" ] && import -window root "$PWD/$(basename "$0" .sh)-failure.png" 2>/dev/null \
        && echo "the screen: $PWD/$(basename "$0" .sh)-failure.png" >&2
    exit 1
}

vx_init() {
    xsession_start || exit 1
    if [ "${1:-}" = wm ]; then xsession_start_wm || exit 1; fi
    WORK=$XSESSION_TMP/work
    mkdir -p "$WORK"
    convert "$SKIN_DIR/background.bmp" -depth 8 "$WORK/plain.ppm" || fail "cannot read the skin"
    convert "$SKIN_DIR/lit.bmp" -depth 8 "$WORK/lit.ppm" || fail "cannot read the lit skin"
}

vx_folder() {
    folder=$WORK/$1
    rm -rf "$folder"
    mkdir -p "$folder"
}

vx_tone() {
    mkdir -p "$(dirname "$folder/$1")"
    "$MODWRITER" tone "$folder/$1" "$2" "$3" >/dev/null || fail "modwriter tone $1"
}

vx_block() {
    local category=$1 header rule item; shift
    header="- Category $category -"
    rule=$(printf '%*s' ${#header} '' | tr ' ' -)
    {
        printf '%s\r\n\r\n%s\r\n' "$header" "$rule"
        for item in "$@"; do printf '%-32s%s\r\n' "${item%%:*}:" "${item#*:}"; done
        printf '%s\r\n\r\n\r\n\r\n' "$rule"
    } >>"$folder/vote.txt"
}

# Set by vx_as_voter: how to start the program as a user whom file permissions bind.
vx_runner=()

vx_start() {
    local log=$folder.log
    (cd "$folder" && exec env SDL_AUDIODRIVER=dummy "$@" "${vx_runner[@]}" "$VEXOMIR") >"$log.out" 2>"$log.err" &
    vx_pid=$!
    xsession_defer "kill $vx_pid 2>/dev/null"
    vx_window=$(xsession_wait_window Vexomir) || { cat "$log.err" >&2; fail "no window"; }
}

# Root may write read-only files: as root, the program then runs as nobody. The work folder
# is opened to it, and it runs copies of what may lie where nobody cannot look (the build tree).
vx_as_voter() {
    [ "$(id -u)" = 0 ] || return 0
    vx_runner=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    chmod 755 "$XSESSION_TMP" "$WORK"
    cp "$VEXOMIR" "$WORK/vexomir" && VEXOMIR=$WORK/vexomir
    if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]*) ]]; then
        cp "${BASH_REMATCH[1]}" "$WORK/lsan.supp" && chmod 644 "$WORK/lsan.supp"
        export LSAN_OPTIONS=${LSAN_OPTIONS/"${BASH_REMATCH[1]}"/$WORK/lsan.supp}
    fi
}

vx_scale=1
vx__center() { # spot → "x y" in the window
    local l t r b
    read -r l t r b <<<"${vx_spot[$1]:?unknown spot $1}"
    echo $(((l + r) / 2 * vx_scale)) $(((t + b) / 2 * vx_scale))
}

vx_move() { xdotool mousemove --window "$vx_window" $(vx__center "$1"); }
vx_click() { vx_move "$1" && xdotool click 1; }
vx_down() { vx_move "$1" && xdotool mousedown 1; }
vx_up() { vx_move "$1" && xdotool mouseup 1; }
vx_park() { vx_move park; }

vx_face() {
    local x y w h
    read -r x y w h < <(xsession_geometry "$vx_window") || return 1
    import -window root -crop "${w}x${h}+$x+$y" +repage -depth 8 "ppm:$1" 2>/dev/null || return 1
    [ "$vx_scale" = 1 ] || convert "$1" -sample "$((w / vx_scale))x$((h / vx_scale))!" "ppm:$1"
}

vx_cut() { "$FACECHECK" "$1" cut "${vx_spot_id[$2]:?unknown spot $2}" "$3"; }
vx__same() { cmp -s "$1" "$2"; }
# Both files exist and differ: cmp's 1, not its 2 for a file that is missing or unreadable.
vx_differ() {
    cmp -s "$1" "$2"
    [ $? = 1 ]
}

# vx_check lit:SPOT plain:SPOT ...: the current face shows each spot as in that skin image.
vx_check() {
    local checks=() check
    for check in "$@"; do checks+=("${check%%:*}:${vx_spot_id[${check#*:}]:?unknown spot $check}"); done
    vx_face "$WORK/now.ppm" && "$FACECHECK" "$WORK/now.ppm" "$WORK/lit.ppm" "$WORK/plain.ppm" "${checks[@]}"
}

# Saves what the current face says: the information area and the notice above it; with
# vx_said=info the information area alone (for faces of folders whose notices differ).
vx_said=said
vx_info() { vx_face "$WORK/now.ppm" && vx_cut "$WORK/now.ppm" "$vx_said" "$1"; }
vx_info_is() { vx_info "$WORK/info-now.ppm" && vx__same "$WORK/info-now.ppm" "$1"; }
vx_info_not() { vx_info "$WORK/info-now.ppm" && vx_differ "$WORK/info-now.ppm" "$1"; }

# The face is painted (its banner is the skin's: a window not yet painted is one colour) and
# the information area or the notice shows text over the plain skin. vx_painted_face FACE says
# it of a face already taken: 0 painted, 1 not painted, 2 a face facecheck could not read, so
# that a check for "not painted" cannot pass on an error.
vx_painted() { vx_face "$WORK/now.ppm" && vx_painted_face "$WORK/now.ppm"; }
vx_painted_face() {
    local banner said
    "$FACECHECK" "$1" "$WORK/lit.ppm" "$WORK/plain.ppm" plain:banner
    banner=$?
    "$FACECHECK" "$1" "$WORK/lit.ppm" "$WORK/plain.ppm" plain:said
    said=$?
    if [ "$banner" = 2 ] || [ "$said" = 2 ]; then return 2; fi
    [ "$banner" = 0 ] && [ "$said" = 1 ]
}

vx_notice_shown() {
    vx_face "$WORK/now.ppm" && ! "$FACECHECK" "$WORK/now.ppm" "$WORK/lit.ppm" "$WORK/plain.ppm" plain:notice
}

# The same characters, told by their shapes alone (a notice is amber on black, the track's
# lines yellow on the well): vx_same_glyphs FACE X Y OTHER_FACE X Y CHARACTERS [PIXELS], with
# at most PIXELS (0) pixels apart.
vx_same_glyphs() {
    convert "$1" -crop "$((8 * $7))x16+$2+$3" +repage -colorspace gray -threshold 40% "$WORK/glyphs-a.pbm" \
        && convert "$4" -crop "$((8 * $7))x16+$5+$6" +repage -colorspace gray -threshold 40% "$WORK/glyphs-b.pbm" \
        && [ "$(compare -metric AE "$WORK/glyphs-a.pbm" "$WORK/glyphs-b.pbm" null: 2>&1)" -le "${8:-0}" ]
}

vx_wait() {
    xsession_poll 30 "$@" || fail "timed out waiting for: $*"
}

vx__ended() { ! kill -0 "$vx_pid" 2>/dev/null; }
vx_wait_exit() {
    xsession_poll 30 vx__ended || fail "the program did not end"
    wait "$vx_pid"
    vx_status=$?
}

# The close mark ends the program cleanly: status 0, so a crash or a sanitizer's report at
# shutdown fails the test.
vx_close() {
    vx_click close
    vx_wait_exit
    [ "$vx_status" = 0 ] || fail "closed with exit status $vx_status"
}

vx_stderr() { cat "$folder.log.err"; }

# A notice that names the voting folder draws its letters in the window's own code page, as
# the category line draws the same letters of the ballot. vx_umlaut_start NAME [VAR=VALUE...]
# starts the program in a folder NAME-M\xfcller (UTF-8, as a desktop names it) whose one
# category is "M\xfcller" in the ballot's Windows-1252, and saves the face and its information
# area before any notice. After the click that brings the notice, vx_notice_shows_path PATH
# WHAT [PIXELS] checks it: the notice's second line ends in PATH (ending "M\xfcller/vote.txt"),
# cut at its start to 52 columns of 8 pixels, and the category line starts with "M\xfcller"
# (PIXELS: how many may differ, as vx_same_glyphs takes it).
vx_umlaut_start() {
    local name=$1; shift
    vx_folder "$name-M$(printf '\xc3\xbc')ller"
    vx_block "$(printf 'M\xfcller')" "a.mod:[x]"
    vx_start "$@"
    vx_park
    vx_wait vx_painted
    vx_face "$WORK/category.ppm" || fail "$name: no face"
    vx_info "$WORK/normal.ppm" || fail "$name: no information area"
}
vx_notice_shows_path() {
    local shown column left top
    vx_park
    vx_wait vx_info_not "$WORK/normal.ppm"
    vx_face "$WORK/notice.ppm" || fail "$2: no face with the notice"
    shown=$(printf '%s' "$1" | iconv -f UTF-8 -t CP1252 | wc -c)
    column=$(((shown > 52 ? 52 : shown) - 15))
    read -r left top _ <<<"${vx_spot[notice]}"
    vx_same_glyphs "$WORK/category.ppm" 115 224 "$WORK/notice.ppm" $((left + 8 * column)) $((top + 16)) 6 ${3:+"$3"} \
        || fail "$2: the notice does not show the folder's name as the category line does"
}

# The file holds at least this many bytes.
vx_size_at_least() { [ "$(stat -c %s "$1")" -ge "$2" ]; }

# The recorded link is a mail to the organiser about the competition; with PATH its body says
# to attach vote.txt and ends with PATH on a line of its own, without it there is no body.
# Only the letters, digits and "-._~" stand unencoded in subject and body. Under Wine
# (VEXOMIR_EXE) the path is Windows', on the Z: drive that is the Unix root.
vx_mail_link() {
    local path=${2:-}
    [ -n "$path" ] && [ -n "${VEXOMIR_EXE:-}" ] && path="Z:${path//\//\\}"
    python3 - "$1" "mailto:$ORGANISER_EMAIL" "Votes for $COMPETITION_NAME" "$path" <<'PY' && return 0
import re, sys, urllib.parse
link, to, subject, path = open(sys.argv[1], encoding="utf-8").read().rstrip("\n"), *sys.argv[2:]
head, _, query = link.partition("?")
fields = dict(field.split("=", 1) for field in query.split("&"))
assert head == to, f"to {head}"
assert all(re.fullmatch(r"([A-Za-z0-9._~-]|%[0-9A-F]{2})*", v) for v in fields.values()), link
assert urllib.parse.unquote(fields.pop("subject", "")) == subject, f"subject of {link}"
body = urllib.parse.unquote(fields.pop("body", ""))
assert not fields, f"more fields in {link}"
if path:
    assert "attach your ballot, vote.txt" in body, f"body {body!r}"
    assert body.endswith("\r\n" + path + "\r\n"), f"body {body!r} does not end with {path}"
else:
    assert body == "", f"a body without a ballot: {body!r}"
PY
    fail "not the mail to the organiser: $(cat "$1")"
}

# The recorded link is a mail to the organiser about the competition whose text is a line saying
# what follows and the ballot's text, byte for byte but in UTF-8 (CP1252 in the file).
vx_ballot_link() {
    python3 - "$1" "mailto:$ORGANISER_EMAIL" "Votes for $COMPETITION_NAME" "$2" <<'PY' && return 0
import sys, urllib.parse
link, to, subject, ballot = open(sys.argv[1], encoding="utf-8").read().rstrip("\n"), *sys.argv[2:]
head, _, query = link.partition("?")
fields = dict(field.split("=", 1) for field in query.split("&"))
assert head == to, f"to {head}"
assert urllib.parse.unquote(fields.pop("subject", "")) == subject, f"subject of {link}"
body = urllib.parse.unquote(fields.pop("body", ""))
assert not fields, f"more fields in {link}"
text = open(ballot, "rb").read().decode("cp1252")
assert body == "My ballot, as in vote.txt:\r\n\r\n" + text, f"body {body!r} is not the ballot {text!r}"
PY
    fail "not the mail carrying $2: $(cat "$1")"
}

vx_handed_in() {
    if [ -n "${VEXOMIR_EXE:-}" ]; then vx_ballot_link "$@"; return; fi
    python3 - "$1" "mailto:$ORGANISER_EMAIL" "Votes for $COMPETITION_NAME" "$(realpath "$2")" <<'PY' && return 0
import sys, urllib.parse
link, to, subject, path = open(sys.argv[1], encoding="utf-8").read().rstrip("\n"), *sys.argv[2:]
head, _, query = link.partition("?")
fields = dict(field.split("=", 1) for field in query.split("&"))
assert head == to, f"to {head}"
assert urllib.parse.unquote(fields.pop("subject", "")) == subject, f"subject of {link}"
assert urllib.parse.unquote(fields.pop("body", "")) == "My ballot, vote.txt, is attached.", link
assert urllib.parse.unquote(fields.pop("attach", "")) == path, f"not {path} attached: {link}"
assert not fields, f"more fields in {link}"
PY
    fail "not the hand-in of $2: $(cat "$1")"
}

# Starts the program on $folder, votes 7, then the vote file opens saved with the vote, and the
# mail opens: the first two requests the opener records.
vx_opens_vote_file_and_mail() { # case
    vx_start
    vx_park
    vx_wait vx_painted
    vx_click score7
    vx_click votefile
    vx_wait vx_opened 0
    [ "$(sed 's|^file://||' "$WORK/opened.0")" = "$(realpath "$folder")/vote.txt" ] \
        || fail "$1: opened $(cat "$WORK/opened.0") instead of the vote file"
    grep -q '^a.mod: *\[7\]' "$WORK/opened.0.content" || fail "$1: the file opened without the vote given"
    vx_click mail
    vx_wait vx_opened 1
    vx_handed_in "$WORK/opened.1" "$folder/vote.txt"
}

# A desktop whose default application for text files and mailto: links records what it was
# given (a path or a URL), and for a file its content at that moment: $WORK/opened.N and
# $WORK/opened.N.content, N counting from 0.
vx_recorder() {
    export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data XDG_DATA_DIRS=$WORK/data
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION BROWSER
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications"
    cat >"$WORK/record" <<RECORD
#!/bin/sh
# One at a time, so that openers started together each get a number of their own.
until mkdir "$WORK/record.lock" 2>/dev/null; do sleep 0.01; done
trap 'rmdir "$WORK/record.lock"' EXIT
n=\$(ls "$WORK" | grep -c '^opened\.[0-9]*\$')
case "\$1" in
file://*) cp "\${1#file://}" "$WORK/tmp.content" && mv "$WORK/tmp.content" "$WORK/opened.\$n.content" ;;
/*) cp "\$1" "$WORK/tmp.content" && mv "$WORK/tmp.content" "$WORK/opened.\$n.content" ;;
esac
printf '%s\n' "\${XCOMPOSEFILE-(unset)}" >"$WORK/opened.\$n.compose"
printf '%s\n' "\$1" >"$WORK/tmp.opened" && mv "$WORK/tmp.opened" "$WORK/opened.\$n"
RECORD
    chmod +x "$WORK/record"
    cat >"$XDG_DATA_HOME/applications/recorder.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Recorder
Exec=$WORK/record %u
MimeType=text/plain;x-scheme-handler/mailto;
DESKTOP
    printf '[Default Applications]\ntext/plain=recorder.desktop\nx-scheme-handler/mailto=recorder.desktop\n' \
        >"$XDG_CONFIG_HOME/mimeapps.list"
}
vx_opened() { [ -e "$WORK/opened.$1" ]; }  # the opener has recorded request N

# The tally ($TALLY) of the ballot sent out ($WORK/sent-vote.txt) and one mail: the line of
# `entry` is rank, points, votes.
vx_tallied() { # mail entry rank points votes
    local out
    out=$(LC_ALL=C.UTF-8 "$TALLY" -o - "$WORK/sent-vote.txt" "$1" 2>"$WORK/tally.err") \
        || fail "the tally failed on $1: $(cat "$WORK/tally.err")"
    grep -Eq "^ +$3 +$4 +$5 +[0-9.]+ +$2\$" <<<"$out" \
        || fail "the tally of $1 does not give $2 $4 points from $5 votes:"$'\n'"$out"$'\n'"$(cat "$WORK/tally.err")"
}

# The clipboard read back into $WORK/clip.txt, as a mail program pastes it, holds PATTERN.
vx_clipboard_has() { # pattern
    xclip -o -selection clipboard >"$WORK/clip.txt" 2>/dev/null && grep -q "$1" "$WORK/clip.txt"
}
