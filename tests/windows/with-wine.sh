#!/usr/bin/env bash
# Runs one test command against the shared Wine prefix, each with a Wine server of its own:
# Wine's desktop process belongs to the X display of the test that started it.
wineserver -k 2>/dev/null
"$@"
status=$?
wineserver -k 2>/dev/null
exit $status
