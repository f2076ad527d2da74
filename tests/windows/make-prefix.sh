#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests share, afresh: make-prefix.sh PREFIX. Text files open
# with the desktop's own opener (winebrowser hands them to xdg-open), as a voter's Wine set-up
# would; a new prefix would open them in Wine's notepad.
set -uo pipefail
prefix=$1
: "${HOME:?}"
wineserver -k 2>/dev/null
rm -rf "$prefix"
mkdir -p "$HOME"
source "$SOURCE_DIR/tests/support/xsession.sh"
xsession_start || exit 1
wineboot -i >"$XSESSION_TMP/wineboot.log" 2>&1 || { cat "$XSESSION_TMP/wineboot.log" >&2; exit 1; }
{ wine reg add 'HKCR\.txt' /ve /d txtfile /f \
    && wine reg add 'HKCR\txtfile\shell\open\command' /ve /d 'C:\windows\system32\winebrowser.exe "%1"' /f
} >/dev/null 2>&1 || { echo "the .txt association could not be set" >&2; exit 1; }
wineserver -w
[ -f "$prefix/system.reg" ] || { echo "no prefix made in $prefix" >&2; exit 1; }
grep -q 'winebrowser.exe \\"%1\\"' "$prefix/system.reg" || { echo "the .txt association was not kept" >&2; exit 1; }
echo "wine prefix made in $prefix"
