#!/usr/bin/env bash
# The portable program in a fresh Debian 12 system that has only what a desktop has of X (its
# client libraries), and no libopenmpt, SDL2 or C++ development files: started there with the
# test's Xvfb reachable from inside (X's abstract socket needs no shared folder), its window
# appears, a click on play sounds (SDL's disk driver), and the close saves the ballot.
# The system is made once with debootstrap and kept under ${XDG_CACHE_HOME:-~/.cache}/vexomir/;
# each run copies it afresh to $FRESH_ROOT. Needs root (chroot); skipped (77) without it.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
: "${FRESH_ROOT:?where the fresh system goes (ctest sets it)}"
[ "$(id -u)" = 0 ] || { echo "SKIP: a chroot needs root"; exit 77; }
command -v debootstrap >/dev/null || { echo "FAIL: debootstrap is missing (scripts/setup installs it)"; exit 1; }

# A desktop's X client libraries, nothing of the build's.
x_libraries=(libx11-6 libxext6 libxcursor1 libxi6 libxfixes3 libxrandr2 libxss1 libxkbcommon0)
absent=(libopenmpt0 libopenmpt-dev libsdl2-2.0-0 libsdl2-dev libstdc++-12-dev g++ libx11-dev)

home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]*\).*/\2/p' /etc/apt/sources.list 2>/dev/null | head -1)
[ -n "$mirror" ] || { echo "FAIL: no Debian archive named in the apt sources"; exit 1; }
key=$(printf '%s\n' bookworm minbase "$mirror" "${x_libraries[*]}" | sha256sum | cut -c1-16)
caches=${XDG_CACHE_HOME:-$home/.cache}/vexomir
cache=$caches/debian12-desktop-$key

if [ ! -f "$cache/.done" ]; then
    echo "making the fresh system once (debootstrap from $mirror)"
    rm -rf --one-file-system "$cache.new" && mkdir -p "$(dirname "$cache")"
    include=$(IFS=,; echo "${x_libraries[*]}")
    debootstrap --variant=minbase --include="$include" bookworm "$cache.new" "$mirror" >"$cache.log" 2>&1 \
        || { tail -20 "$cache.log"; echo "FAIL: debootstrap failed (log $cache.log)"; exit 1; }
    rm -rf "$cache.new/var/cache/apt/archives/"*.deb "$cache.new/var/lib/apt/lists/"*
    touch "$cache.new/.done"
    rm -rf --one-file-system "$cache" && mv "$cache.new" "$cache"
    # Systems made for other keys are not used again.
    for old in "$caches"/debian12-desktop-*; do
        [ "$old" = "$cache" ] || [ "$old" = "$cache.log" ] || rm -rf --one-file-system "$old"
    done
fi

rm -rf --one-file-system "$FRESH_ROOT"
cp -a "$cache" "$FRESH_ROOT" || fail "cannot copy the fresh system"
installed() { dpkg-query --admindir="$FRESH_ROOT/var/lib/dpkg" -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in "${x_libraries[@]}"; do installed "$p" || fail "the fresh system lacks $p"; done
for p in "${absent[@]}"; do installed "$p" && fail "the fresh system has $p"; done
[ -z "$(find "$FRESH_ROOT" -xdev \( -name 'libopenmpt*' -o -name 'libSDL2*' \) -print -quit)" ] \
    || fail "the fresh system holds a libopenmpt or SDL2"

vx_init
mkdir -p "$FRESH_ROOT/opt/vexomir"
cp "$VEXOMIR" "$FRESH_ROOT/opt/vexomir/vexomir" || fail "cannot copy the program"
# The voting folders lie inside the system; the program is started there by this runner.
mkdir -p "$FRESH_ROOT/work"
cp "$WORK/plain.ppm" "$WORK/lit.ppm" "$FRESH_ROOT/work/" || fail "cannot copy the skin's faces"
WORK=$FRESH_ROOT/work
runner=$XSESSION_TMP/in-fresh-system
cat >"$runner" <<'RUNNER'
#!/bin/sh
# Starts the program in the fresh system, in the voting folder the test is in, with a clean
# environment: the display, the audio driver and its file named as seen from inside.
inside=${PWD#"$FRESH_ROOT"}
exec chroot "$FRESH_ROOT" /usr/bin/env -i HOME=/root PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
    SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" SDL_DISKAUDIOFILE="${SDL_DISKAUDIOFILE#"$FRESH_ROOT"}" \
    /bin/sh -c 'cd "$1" && exec /opt/vexomir/vexomir' sh "$inside"
RUNNER
chmod +x "$runner"
export FRESH_ROOT VEXOMIR=$runner

vx_folder fresh
vx_tone Chip/a.mod Alpha 440
vx_tone Chip/b.mod Bravo 440
vx_block Chip "a.mod:[x]" "b.mod:[5]"
audio=$WORK/fresh.raw
vx_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
vx_park
vx_wait vx_painted
[ "$(xsession_geometry "$vx_window" | cut -d' ' -f3-)" = "464 481" ] \
    || fail "window of $(xsession_geometry "$vx_window")"

hearing() { [ -e "$audio" ] && [ "$("$AUDIOPROBE" tail "$audio" s16 2 44100 0.04 440)" = "$1" ]; }
# The sound output is opened by the first play.
[ ! -e "$audio" ] || hearing silent || fail "sound before play"
vx_click play
vx_wait hearing 440
vx_click score7
vx_wait vx_check lit:score7
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "exit status $vx_status"
grep -q '^a.mod: *\[7\]' "$folder/vote.txt" && grep -q '^b.mod: *\[5\]' "$folder/vote.txt" \
    || fail "the ballot was not saved: $(cat "$folder/vote.txt")"
rm -rf --one-file-system "$FRESH_ROOT"
echo "fresh system: the window appeared, play sounded, the close saved the ballot"
