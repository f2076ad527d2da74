#!/usr/bin/env bash
# The window carries the program's icon (_NET_WM_ICON, as the taskbar and the window list read
# it): each image of it is the same size's image of the skin generator's icon.ico, pixel for
# pixel. Under Wine that also shows the .exe holds the icon as its resource.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

vx_folder icon
vx_tone Mix/a.mod Alpha 440
vx_block Mix "a.mod:[x]"
vx_start
vx_park
vx_wait vx_painted
# As numbers, all of them: xprop draws an icon as text art by itself, and cuts long values.
icon_property() { xprop -id "$vx_window" -len 4000000 -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON; }
has_icon() { icon_property | grep -q '= [0-9]'; }
vx_wait has_icon
icon_property >"$WORK/icon.prop"
for size in 16 32 48 256; do
    index=$(( size == 16 ? 0 : size == 32 ? 1 : size == 48 ? 2 : 3 ))
    convert "$SKIN_DIR/icon.ico[$index]" -depth 8 rgb:- | od -An -v -tu1 >"$WORK/icon-$size.rgb" \
        || fail "cannot read the $size-pixel image of icon.ico"
done
python3 - "$WORK" <<'PY' || fail "the window's icon is not the program's"
import sys
work = sys.argv[1]
values = [int(v) for v in open(f"{work}/icon.prop").read().split("=", 1)[1].replace(",", " ").split()]
matched = []
while values:
    w, h = values[0], values[1]
    argb, values = values[2:2 + w * h], values[2 + w * h:]
    assert w == h and w in (16, 32, 48, 256), f"an icon of {w} x {h}"
    expected = [int(v) for v in open(f"{work}/icon-{w}.rgb").read().split()]
    shown = [c for p in argb for c in ((p >> 16) & 255, (p >> 8) & 255, p & 255)]
    assert all(p >> 24 == 255 for p in argb), f"the {w}-pixel icon is not opaque"
    assert shown == expected, f"the {w}-pixel icon differs from icon.ico's"
    matched.append(w)
assert matched, "no icon"
print("icon sizes shown:", *matched)
PY
vx_click close
vx_wait_exit
[ "$vx_status" = 0 ] || fail "exit status $vx_status"
echo "icon: the window shows the program's icon"
