#!/usr/bin/env bash
# ShellExecuteA with the real xdg-open: a recording handler registered for text/plain and
# mailto: in private XDG folders shows what the desktop was asked to open, and a wrapper on
# PATH in front of xdg-open counts the openers started.
# Usage: shell_test.sh SHELL_OPEN SOURCE_DIR
set -uo pipefail
shell_open=$1 source_dir=$2
source "$source_dir/tests/support/xsession.sh"
xsession_start || exit 1  # xdg-open asks the desktop's handlers only with a display

home="$XSESSION_TMP/home"
mkdir -p "$home/config" "$home/data/applications" "$home/system" "$home/votes/Vexomir Party" "$home/bin"
record="$XSESSION_TMP/recorded" openers="$XSESSION_TMP/openers" started="$XSESSION_TMP/started"
# The handler records its arguments, then the xdg-open that runs it (its parent).
cat >"$home/record.sh" <<RECORDER
#!/bin/sh
for argument in "\$@"; do printf '%s\n' "\$argument" >>"$record"; done
echo "\$PPID" >>"$openers"
RECORDER
chmod +x "$home/record.sh"
cat >"$home/bin/xdg-open" <<WRAPPER
#!/bin/sh
printf '%s\n' "\$*" >>"$started"
exec "$(command -v xdg-open)" "\$@"
WRAPPER
chmod +x "$home/bin/xdg-open"
cat >"$home/data/applications/vexomir-test-recorder.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Recorder
Exec=$home/record.sh %u
MimeType=text/plain;x-scheme-handler/mailto;
DESKTOP
printf '[Default Applications]\ntext/plain=vexomir-test-recorder.desktop\nx-scheme-handler/mailto=vexomir-test-recorder.desktop\n' \
    >"$home/config/mimeapps.list"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs shell_open in the votes folder, like the program in its working directory.
search_path=$home/bin:/usr/bin:/bin
config_home=$home/config data_home=$home/data browser=
open_in_votes() { # directory, parameter [times]
    (cd "$home/votes" && env -i PATH="$search_path" HOME="$home" DISPLAY="$DISPLAY" \
        XDG_CONFIG_HOME="$config_home" XDG_DATA_HOME="$data_home" XDG_DATA_DIRS="$home/system" \
        ${browser:+BROWSER="$browser"} "$shell_open" "$@")
}

# What the handler must receive for each request: files as their absolute path (xdg-open
# decodes the file:// URL), URLs as they were given.
hostile="a b 'q\"\$(touch pwned);touch pwned2;\`touch pwned3\` x%41#é&.txt"
cases=(
    ".|vote.txt|$home/votes/vote.txt"
    "Vexomir Party|$hostile|$home/votes/Vexomir Party/$hostile"
    ".|mailto:votes@example.org|mailto:votes@example.org"
    ".|mailto:votes@example.org?subject=My votes;\$(touch pwned)|mailto:votes@example.org?subject=My votes;\$(touch pwned)"
)
echo "vote" >"$home/votes/vote.txt"
echo "vote" >"$home/votes/Vexomir Party/$hostile"
gone() { ! kill -0 "$1" 2>/dev/null; }
# Waits until the handler has run and the xdg-open that ran it has ended, so that all it
# would do is done.
wait_for_opener() {
    xsession_poll 30 test -s "$openers" || return 1
    xsession_poll 30 gone "$(head -n 1 "$openers")"
}

for entry in "${cases[@]}"; do
    IFS='|' read -r directory parameter expected <<<"$entry"
    rm -f "$record" "$openers" "$started"
    result=$(open_in_votes "$directory" "$parameter")
    [ "$result" -gt 32 ] || fail "$parameter: ShellExecuteA returned $result"
    if ! wait_for_opener; then
        fail "$parameter: the handler was not started, or xdg-open did not end"
        continue
    fi
    got=$(cat "$record")
    [ "$got" = "$expected" ] || fail "$parameter: the handler got '$got', expected '$expected'"
    [ "$(wc -l <"$started")" -eq 1 ] || fail "$parameter: xdg-open started $(wc -l <"$started") times"
done

# A file that is not there is reported, and nothing is started: a request after it starts
# the only xdg-open.
rm -f "$record" "$openers" "$started"
result=$(open_in_votes . missing.txt)
[ "$result" = 2 ] || fail "missing file: ShellExecuteA returned $result, expected 2 (file not found)"
open_in_votes . vote.txt >/dev/null
if wait_for_opener; then
    [ "$(wc -l <"$started")" -eq 1 ] && [ "$(cat "$record")" = "$home/votes/vote.txt" ] \
        || fail "missing file: the openers started were: $(tr '\n' ' ' <"$started")"
else
    fail "missing file: the request after it was not opened"
fi

# Many requests for the same file in a row, as from a burst of clicks: the handler runs once.
rm -f "$record"
results=$(open_in_votes . vote.txt 20 | sort -u)
[ "$results" = 42 ] || fail "repeated requests: ShellExecuteA returned $(echo $results)"
xsession_poll 30 test -s "$record" || fail "repeated requests: the handler was not started"
# Mail right after: another target, so it is started although the file's hand-over settles.
open_in_votes . mailto:votes@example.org >/dev/null
xsession_poll 30 grep -qx mailto:votes@example.org "$record" || fail "mail after the file: not started"
[ "$(grep -c vote.txt "$record")" = 1 ] || fail "repeated requests: the handler ran $(grep -c vote.txt "$record") times"

# A desktop that cannot open anything fails the request (31: no application for it): with
# xdg-open missing from the search path, and with xdg-open finding no handler at all.
bin_without_opener=$XSESSION_TMP/bin
mkdir -p "$bin_without_opener"
for tool in sh env cat; do ln -s "$(command -v "$tool")" "$bin_without_opener/$tool"; done
rm -f "$record"
for desktop in "no xdg-open" "no handler"; do
    if [ "$desktop" = "no xdg-open" ]; then
        search_path=$bin_without_opener
    else
        # With no handler xdg-open tries the browsers it knows of, and this machine may have
        # one (the results page's tests use chromium): BROWSER names the only one, missing.
        search_path=/usr/bin:/bin config_home=$XSESSION_TMP/empty data_home=$XSESSION_TMP/empty
        browser=vexomir-test-no-browser
    fi
    for parameter in vote.txt mailto:votes@example.org; do
        result=$(open_in_votes . "$parameter" 2>/dev/null)
        [ "$result" = 31 ] || fail "$desktop: $parameter: ShellExecuteA returned $result, expected 31"
    done
done
[ -e "$record" ] && fail "a failing desktop started the handler"
search_path=$home/bin:/usr/bin:/bin config_home=$home/config data_home=$home/data browser=

# No character of a name reached a shell.
for marker in pwned pwned2 pwned3; do
    [ -e "$home/votes/$marker" ] || [ -e "$home/votes/Vexomir Party/$marker" ] && fail "a shell ran: $marker exists"
done

[ "$failures" -eq 0 ] && echo "PASS: ShellExecuteA through xdg-open"
exit $((failures > 0))
