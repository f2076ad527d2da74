#!/usr/bin/env bash
# Runs a Windows program under Wine in the test prefix: wine-run.sh PROGRAM.exe [ARGS...].
# SDL's disk audio file is named as a Windows path (Wine's Z: drive is the Unix root).
set -u
: "${WINEPREFIX:?the test prefix (ctest sets it)}"
if [ -n "${SDL_DISKAUDIOFILE:-}" ] && [ "${SDL_DISKAUDIOFILE#/}" != "$SDL_DISKAUDIOFILE" ]; then
    export SDL_DISKAUDIOFILE="Z:${SDL_DISKAUDIOFILE//\//\\}"
fi
exec wine "$@"
