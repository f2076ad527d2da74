#!/usr/bin/env bash
# The whole face of the real window, pixel for pixel, against reference-face.png: the skin, the
# lit score button, the title, the time and category in the system font, the progress bar of a
# paused song half played. When the skin or the font
# changes on purpose, look at the new face and regenerate the reference with
#   VEXOMIR_REGENERATE_REFERENCE=1 ctest --test-dir build -R app.face
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init
reference=$SOURCE_DIR/tests/app/reference-face.png

vx_folder face
mkdir -p "$folder/Chiptune"
"$MODWRITER" tune pixel-quest "$folder/Chiptune/pixel-quest.mod" >/dev/null || fail "modwriter tune"
vx_tone Chiptune/beep.mod Beep 440
vx_block Chiptune "pixel-quest.mod:[8]" "beep.mod:[x]"
vx_start
vx_click play
vx_park
vx_wait vx_check lit:play
# Paused, and moved to the middle of the song by a click on the progress bar: the time shown
# and the bar's fill stay as they are. The pointer then rests on bare skin, so that no hotspot
# is lit for it.
xdotool key space
vx_wait vx_check plain:play
vx_click progress
vx_park

if [ -n "${VEXOMIR_REGENERATE_REFERENCE:-}" ]; then
    # Two faces alike in a row: painting is done.
    vx_face "$WORK/a.ppm"
    stable() { vx_face "$WORK/b.ppm" && cmp -s "$WORK/a.ppm" "$WORK/b.ppm" || { cp "$WORK/b.ppm" "$WORK/a.ppm"; false; }; }
    vx_wait stable
    convert "$WORK/b.ppm" "$reference" || fail "cannot write $reference"
    echo "face: wrote $reference"
    exit 0
fi

[ -e "$reference" ] || fail "no reference image $reference"
convert "$reference" -depth 8 "$WORK/reference.ppm" || fail "cannot read $reference"
matches() { vx_face "$WORK/now.ppm" && cmp -s "$WORK/now.ppm" "$WORK/reference.ppm"; }
if ! xsession_poll 30 matches; then
    convert "$WORK/now.ppm" "$PWD/face-actual.png"
    fail "the face differs from the reference in $(compare -metric AE "$WORK/now.ppm" "$WORK/reference.ppm" null: 2>&1) pixels; it is in $PWD/face-actual.png"
fi
vx_close
echo "face: identical to the reference"
