#!/usr/bin/env bash
# The ballot sheet (B) in the real window: the whole face against reference-sheet.png at 1x and
# at 2x (read back at 1x), a second page, the arrows moving the mark, digits rating the marked
# entry (on disk within the second, as every vote), Enter going to it, B and Esc closing, and
# the face just as before once closed. When the sheet's look changes on purpose, look at the new
# face and regenerate the reference with
#   VEXOMIR_REGENERATE_REFERENCE=1 ctest --test-dir build -R app.sheet
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init
reference=$SOURCE_DIR/tests/app/reference-sheet.png
key() { xdotool key "$@"; }

# Thirteen entries in Chip (a second page), one in Other; a, c rated; a heard.
entries=(a b c d e f g h i j k l m)
sheet_folder() {
    vx_folder "$1"
    local e marks=()
    for e in "${entries[@]}"; do
        vx_tone "Chip/$e.mod" "Tune $e" 440
        marks+=("$e.mod:[x]")
    done
    marks[0]="a.mod:[8]" marks[2]="c.mod:[10]"
    vx_block Chip "${marks[@]}"
    vx_tone "Other/z-with-a-name-that-does-not-fit-its-column.mod" Zed 440
    vx_block Other "z-with-a-name-that-does-not-fit-its-column.mod:[x]"
}
# Heard: a played. The sheet opens on b, the current track.
sheet_start() {
    vx_start "$@"
    vx_park
    vx_wait vx_painted
    vx_click play
    vx_click next
    vx_click stop
    vx_park
    vx_wait vx_check plain:play
}
stable_face() { # file: two faces alike in a row
    vx_face "$WORK/a.ppm"
    same() { vx_face "$1" && cmp -s "$WORK/a.ppm" "$1" || { cp "$1" "$WORK/a.ppm"; false; }; }
    vx_wait same "$1"
}
opened_sheet() { vx_face "$WORK/now.ppm" && ! cmp -s "$WORK/now.ppm" "$WORK/closed.ppm"; }
line_on_disk() { grep -q "^$1: *\[$2\]" "$folder/vote.txt"; }

sheet_folder sheet
sheet_start
stable_face "$WORK/closed.ppm"
key b
if [ -n "${VEXOMIR_REGENERATE_REFERENCE:-}" ]; then
    vx_wait opened_sheet
    stable_face "$WORK/open.ppm"
    convert "$WORK/open.ppm" "$reference" || fail "cannot write $reference"
    echo "sheet: wrote $reference"
    exit 0
fi
[ -e "$reference" ] || fail "no reference image $reference"
convert "$reference" -depth 8 "$WORK/reference.ppm" || fail "cannot read $reference"
matches() { vx_face "$WORK/now.ppm" && cmp -s "$WORK/now.ppm" "$WORK/reference.ppm"; }
if ! xsession_poll 30 matches; then
    convert "$WORK/now.ppm" "$PWD/sheet-actual.png"
    fail "the sheet differs from the reference in $(compare -metric AE "$WORK/now.ppm" "$WORK/reference.ppm" null: 2>&1) pixels; it is in $PWD/sheet-actual.png"
fi
# The volume's notice shows in the sheet's last line (where the keys are), and goes again.
footer() { convert "$1" -crop 432x16+16+382 +repage -depth 8 "ppm:$2"; }
footer "$WORK/reference.ppm" "$WORK/keys-footer.ppm" || fail "cannot cut the footer"
notice_shown() { vx_face "$WORK/now.ppm" && footer "$WORK/now.ppm" "$WORK/footer.ppm" \
    && ! cmp -s "$WORK/footer.ppm" "$WORK/keys-footer.ppm"; }
key minus
vx_wait notice_shown
vx_wait matches
# Covered hotspots take no click: score 3 under the sheet rates nothing.
vx_click score3
# The mark moves down to d, where 5 rates it; the current track keeps its vote.
key Down Down 5
vx_wait line_on_disk d.mod 5
line_on_disk b.mod x || fail "the current track was rated instead of the marked entry"
# End: m, on the second page; 3 rates it. The face is not page one's.
key End 3
vx_wait line_on_disk m.mod 3
# Its first line (the sheet's rows start 38 pixels into it) is m's, not a's as on page one.
first_row() { convert "$1" -crop 432x16+16+182 +repage -depth 8 "ppm:$2"; }
vx_face "$WORK/page2.ppm"
first_row "$WORK/page2.ppm" "$WORK/page2-row.ppm" && first_row "$WORK/reference.ppm" "$WORK/page1-row.ppm" \
    || fail "cannot cut the first row"
cmp -s "$WORK/page2-row.ppm" "$WORK/page1-row.ppm" && fail "the second page starts as the first"
# Esc closes: the face is back, with b's no vote lit and the buttons under the sheet plain.
key Escape
vx_wait vx_check lit:score0 plain:score3 plain:score5 plain:previous plain:stop plain:play plain:next
# B again, Up to a, Enter: a is the current track, which 6 on the face rates.
key b Up Return
key 6
vx_wait line_on_disk a.mod 6
line_on_disk b.mod x || fail "Enter did not go to the marked entry"
# Right: the next category; its entry's name is cut to its column. Enter goes there.
key b Right Return 1
vx_wait line_on_disk z-with-a-name-that-does-not-fit-its-column.mod 1
vx_close

# At 2x the sheet is the same face, every pixel doubled.
sheet_folder doubled
vx_scale=2
sheet_start GDK_SCALE=2
key b
xsession_poll 30 matches || fail "at 2x the sheet differs from the reference in $(compare -metric AE "$WORK/now.ppm" "$WORK/reference.ppm" null: 2>&1) pixels"
vx_close
echo "sheet: as the reference at 1x and 2x; arrows, digits, Enter, Esc and B do what they say"
