#!/usr/bin/env bash
# vexomir.exe starts with no more libraries than it needs: SHELL32, ole32, WINMM and MAPI32 are
# not in its import table (they are bound at their first call, the first hand-over, hand-in or
# Play), and the delay-load entries that bind them are there.
# Usage: imports.sh OBJDUMP EXE
set -uo pipefail
objdump=$1 exe=$2
headers=$("$objdump" -p "$exe") || { echo "FAIL: $objdump could not read $exe"; exit 1; }
imported=$(sed -n 's/^\tDLL Name: //p' <<<"$headers")
[ -n "$imported" ] || { echo "FAIL: no import table read from $exe"; exit 1; }
failures=0
for dll in SHELL32.dll ole32.dll WINMM.dll MAPI32.dll; do
    if grep -qix "$dll" <<<"$imported"; then
        echo "FAIL: $dll is imported at start-up (a function missing from platform/windows/*-delayed.def?)"
        failures=$((failures + 1))
    fi
    grep -qaF "$dll" "$exe" || { echo "FAIL: no delay-load entry names $dll"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo "PASS: imports at start-up: $(echo $imported)"
