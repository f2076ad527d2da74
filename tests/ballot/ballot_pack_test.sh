#!/usr/bin/env bash
# vexomir-ballot pack: the zip holds exactly what a voter needs under one folder, byte for byte,
# with the run bit kept, and the unpacked program votes; names that cannot travel are refused.
source "$(dirname "$0")/../support/organiser.sh"
: "${PROGRAM:?path of the vexomir program}" "${XSESSION:?path of tests/support/xsession.sh}"
: "${HOTSPOT_TABLE:?path of print_hotspots}"

D=$SCRATCH/Party2027
mkdir -p "$D/Chip" "$D/Tracked"
tone "$D/Chip/a.mod" "tone a" 440
tone "$D/Chip/b.mod" "tone b" 550
cp "$MUSICS/tecnoballz.mod" "$D/Tracked/c.mod"
# A Windows program is told by its first bytes, whatever its name.
printf 'MZ\x90\x00 windows program' >"$SCRATCH/win-build"
run "$BALLOT" make --program "$PROGRAM" --program "$SCRATCH/win-build" "$D"
expect_status 0 "make with both programs"
expect_out "$D/vexomir.exe: copied from $SCRATCH/win-build" "the Windows program copied"
cmp -s "$D/vexomir" "$PROGRAM" || fail "the Linux program is not the one given"
grep -q $'\r$' "$D/README.txt" && ! grep -qv $'\r$' "$D/README.txt" || fail "README.txt lines do not all end in CR LF"
grep -q "double-click vexomir.exe" "$D/README.txt" || fail "README.txt does not say how to start on Windows"
grep -q "run ./vexomir" "$D/README.txt" || fail "README.txt does not say how to start on Linux"
grep -q 'choose "Run as a Program"' "$D/README.txt" || fail "README.txt does not say how to start from the file manager"
grep -q 'click "More info", then "Run anyway"' "$D/README.txt" || fail "README.txt does not say what to do at SmartScreen's warning"
grep -q "$ORGANISER_EMAIL" "$D/README.txt" || fail "README.txt does not name the address"

mkdir -p "$SCRATCH/out"
run "$BALLOT" pack "$D" -o "$SCRATCH/out/party.zip"
expect_status 0 "pack"
size=$(stat -c %s "$SCRATCH/out/party.zip")
expect_out "$SCRATCH/out/party.zip: 8 files in Party2027/, $size bytes" "pack names the zip's size"

mkdir -p "$SCRATCH/unpacked"
(cd "$SCRATCH/unpacked" && unzip -q "$SCRATCH/out/party.zip") || fail "unzip"
U=$SCRATCH/unpacked/Party2027
for f in vote.txt levels.txt README.txt vexomir vexomir.exe Chip/a.mod Chip/b.mod Tracked/c.mod; do
  cmp -s "$D/$f" "$U/$f" || fail "unpacked $f differs from the folder's"
done
[ -x "$U/vexomir" ] || fail "the unpacked program lost its run bit"
[ "$(stat -c %a "$U/vote.txt")" = "$(stat -c %a "$D/vote.txt")" ] || fail "vote.txt's permissions changed"

python3 - "$SCRATCH/out/party.zip" <<'EOT' || fail "zip listing"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    names = sorted(z.namelist())
    expected = sorted(["Party2027/", "Party2027/Chip/", "Party2027/Tracked/",
        "Party2027/vote.txt", "Party2027/levels.txt", "Party2027/README.txt", "Party2027/vexomir",
        "Party2027/vexomir.exe",
        "Party2027/Chip/a.mod", "Party2027/Chip/b.mod", "Party2027/Tracked/c.mod"])
    if names != expected:
        sys.exit(f"names {names}, expected {expected}")
    stored = [i.filename for i in z.infolist() if not i.is_dir() and i.compress_type != zipfile.ZIP_DEFLATED]
    if stored:
        sys.exit(f"not deflated: {stored}")
EOT

# A shuffled folder's mark goes with it: without it every voter would hear the ballot's order.
cp -r "$D" "$SCRATCH/shuffled" && printf 'order shuffled\n' >"$SCRATCH/shuffled/shuffle.txt"
run "$BALLOT" pack "$SCRATCH/shuffled" -o "$SCRATCH/out/shuffled.zip"
expect_status 0 "pack of a shuffled folder"
unzip -l "$SCRATCH/out/shuffled.zip" | grep -q ' shuffled/shuffle.txt$' || fail "the zip lacks shuffle.txt"

# Refused: a folder with a problem, an output that is not a file, no program.
cp -r "$D" "$SCRATCH/broken" && rm "$SCRATCH/broken/Chip/b.mod"
run "$BALLOT" pack "$SCRATCH/broken" -o "$SCRATCH/out/broken.zip"
expect_status 1 "pack of a folder with a missing module"
expect_err "$SCRATCH/broken: not packed: the folder has problems" "pack refusal"
[ ! -e "$SCRATCH/out/broken.zip" ] || fail "a zip was written for a folder with problems"
run "$BALLOT" pack "$D" -o "$SCRATCH/out"
expect_status 2 "pack over a folder"
expect_err "$SCRATCH/out: exists and is not a regular file: not written over" "pack over a folder"
cp -r "$D" "$SCRATCH/noprogram" && rm "$SCRATCH/noprogram/vexomir" "$SCRATCH/noprogram/vexomir.exe"
run "$BALLOT" pack "$SCRATCH/noprogram" -o "$SCRATCH/out/noprogram.zip"
expect_status 1 "pack without a program"
[ ! -e "$SCRATCH/out/noprogram.zip" ] || fail "a zip was written without a program"

# Names a voter's system cannot hold (name, expected message), then names that are fine.
N=$SCRATCH/names
while IFS='|' read -r name message; do
  rm -rf "$N" && mkdir -p "$N/Cat"
  tone "$N/Cat/$name" "t" 440
  run "$BALLOT" make "$N"
  expect_status 1 "make with entry [$name]"
  expect_err "$N/Cat/$name: $message" "entry [$name]"
done <<'EOT'
aux.mod|name is a device name on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9), which no file can have there
Com1|name is a device name on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9), which no file can have there
lpt9.s3m|name is a device name on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9), which no file can have there
why?.mod|name holds '?', which Windows cannot store in a file name
a:b.mod|name holds ':', which Windows cannot store in a file name
back\slash.mod|name holds '\', which Windows cannot store in a file name
ends.|name ends in a dot, which Windows drops from file names
café.mod|name holds bytes outside printable ASCII, which Windows reads otherwise, so the entry would not find its file there (--allow-8bit keeps such names)
EOT
rm -rf "$N" && mkdir -p "$N/Café"
for name in com10.mod console.mod nul-and-void.mod; do tone "$N/Café/$name" "t" 440; done
run "$BALLOT" make "$N"
expect_status 1 "make with an 8-bit category name"
run "$BALLOT" make --allow-8bit "$N"
expect_status 0 "make --allow-8bit"
expect_err "$N/Café: warning: name holds bytes outside printable ASCII: Windows shows them in its own code page, and a UTF-8 name will not find its file" "--allow-8bit warns"

# The unpacked program starts on the first entry and saves a vote there.
source "$XSESSION"
xsession_start || exit 1
xsession_defer 'rm -rf "$SCRATCH"'
export SDL_AUDIODRIVER=dummy
(cd "$U" && exec ./vexomir) &
pid=$!
xsession_defer "kill $pid 2>/dev/null"
window=$(xsession_wait_window Vexomir 60) || { fail "no window from the unpacked program"; finish; }
xsession_poll 60 sh -c '[ "$(import -window "$1" -format %k info: 2>/dev/null)" -gt 1 ]' _ "$window" \
  || fail "the unpacked program's window stayed blank"
click_hotspot "$window" score7
click_hotspot "$window" close
xsession_poll 60 sh -c '! kill -0 "$1" 2>/dev/null' _ "$pid" || fail "the unpacked program did not close"
wait "$pid" || fail "the unpacked program ended with status $?"
{ ballot_block Chip "a.mod:[7]" "b.mod:[x]"; ballot_block Tracked "c.mod:[x]"; } >"$SCRATCH/expected.txt"
expect_same_file "$U/vote.txt" "$SCRATCH/expected.txt" "the vote saved by the unpacked program"
finish
