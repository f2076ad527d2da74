#!/usr/bin/env bash
# Compiles every application source (play list, shell, painting, input, keys, ...) against
# mingw-w64's Windows headers, syntax only, so the program stays buildable for Windows.
set -euo pipefail
root=$1
generated=$2  # the build's generated headers (the competition's settings)
compiler=x86_64-w64-mingw32-g++-posix  # the thread model of the Windows build (cmake/windows-toolchain.cmake)
command -v "$compiler" >/dev/null || { echo "$compiler is missing (scripts/setup installs it)"; exit 1; }
status=0
for path in "$root"/app/*.cpp; do
  source=${path#"$root"/}
  "$compiler" -fsyntax-only -std=c++20 -Wall -Wextra -Werror -I"$root/app" -I"$root/hotspot_table" -I"$root/platform/sdl-win32" \
    -I"$root/platform/bassmod" -I"$root/votesheet" -I"$root/fileio" -I"$root/base" -I"$root/levels" -I"$generated" \
    "$root/$source" || { echo "not valid against <windows.h>: $source"; status=1; }
done
exit $status
