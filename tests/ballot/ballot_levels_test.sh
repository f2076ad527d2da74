#!/usr/bin/env bash
# vexomir-ballot's loudness measurement (make, levels, check): each entry measured as the program
# plays it, held to libebur128 on openmpt123's own render; the gains that reach the target, or
# stop short of clipping; the organiser's playback settings; broken entries and broken files.
source "$(dirname "$0")/../support/organiser.sh"
: "${LOUDNESS_REFERENCE:?path of loudness_reference}"

# levels_field FILE NAME FIELD: the number after FIELD on NAME's line of levels.txt.
levels_field() {
  grep -F "$2:" "$1" | grep -v '^#' | head -1 | sed -n "s/.*[:,] $3 \([-+0-9.:]*\).*/\1/p"
}
# reference FILE [openmpt123 options]: "LUFS PEAK" of openmpt123's float render at 44100 Hz of
# the first subsong, the one the program plays.
reference() {
  local file=$1
  shift
  openmpt123 --batch --stdout --float --samplerate 44100 --dither 0 --subsong 0 "$@" "$file" \
    >"$SCRATCH/render.f32" 2>/dev/null || fail "openmpt123 $file"
  "$LOUDNESS_REFERENCE" f32 "$SCRATCH/render.f32"
}
# within A B TOLERANCE: |A - B| <= TOLERANCE.
within() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

D=$SCRATCH/party
mkdir -p "$D/Chip" "$D/Tracked"
"$MODWRITER" tone "$D/Chip/loud.mod" "loud" 440 8 64 >/dev/null || fail "modwriter loud"
"$MODWRITER" tone "$D/Chip/quiet.mod" "quiet" 440 8 20 >/dev/null || fail "modwriter quiet"
cp "$MUSICS/area1-game.mod" "$MUSICS/tecnoballz.mod" "$D/Tracked/"
run "$BALLOT" make "$D"
expect_status 0 "make"
expect_out "$D/levels.txt: 4 entries levelled to -18.0 LUFS" "make levels every entry"
L=$D/levels.txt
[ -f "$L" ] || fail "make wrote no levels.txt"

# Each entry's loudness and peak as libebur128 finds them on openmpt123's render at the
# program's settings (60 % separation for MOD, the sinc filter), and the gain to -18 LUFS.
for entry in Chip/loud.mod Chip/quiet.mod Tracked/area1-game.mod Tracked/tecnoballz.mod; do
  read -r ref_lufs ref_peak <<<"$(reference "$D/$entry" --stereo 60)"
  lufs=$(levels_field "$L" "$entry" loudness)
  peak=$(levels_field "$L" "$entry" peak)
  gain=$(levels_field "$L" "$entry" gain)
  within "$lufs" "$ref_lufs" 0.5 || fail "$entry: measured $lufs LUFS, the reference $ref_lufs"
  within "$peak" "$ref_peak" 0.1 || fail "$entry: peak $peak dBFS, the reference $ref_peak"
  within "$gain" "$(awk -v l="$lufs" 'BEGIN { print -18 - l }')" 0.011 \
    || fail "$entry: gain $gain for $lufs LUFS"
done
# The quiet tone's sample volume is 20 of 64: 10.1 dB below the loud one.
loud=$(levels_field "$L" Chip/loud.mod loudness)
quiet=$(levels_field "$L" Chip/quiet.mod loudness)
within "$(awk -v a="$loud" -v b="$quiet" 'BEGIN { print a - b }')" 10.1 0.2 \
  || fail "the tones 10.1 dB apart measure $loud and $quiet LUFS"
[ "$(levels_field "$L" Chip/loud.mod length)" = "0:05" ] || fail "loud.mod's length: $(grep loud.mod "$L")"

# The organiser's settings are measured with and written for the program: a category's
# separation, one entry's filter and the Amiga resampler, all kept by a later `levels`.
run "$BALLOT" levels --separation Chip=100 --interpolation Tracked/area1-game.mod=none \
  --amiga Tracked/tecnoballz.mod=on --target -20 "$D"
expect_status 0 "levels with settings"
expect_out "$D/levels.txt: 4 entries levelled to -20.0 LUFS" "levels to another target"
grep -qx 'Chip: separation 100%' "$L" || fail "the category's separation: $(cat "$L")"
read -r ref_lufs _ <<<"$(reference "$D/Chip/loud.mod" --stereo 100)"
within "$(levels_field "$L" Chip/loud.mod loudness)" "$ref_lufs" 0.5 \
  || fail "loud.mod at 100 %: $(levels_field "$L" Chip/loud.mod loudness), the reference $ref_lufs"
within "$(levels_field "$L" Chip/loud.mod loudness)" "$loud" 0.3 \
  && fail "the separation made no difference to loud.mod ($loud LUFS)"
read -r ref_lufs _ <<<"$(reference "$D/Tracked/area1-game.mod" --stereo 60 --filter 1)"
within "$(levels_field "$L" Tracked/area1-game.mod loudness)" "$ref_lufs" 0.5 \
  || fail "area1-game.mod without interpolation: $(levels_field "$L" Tracked/area1-game.mod loudness), the reference $ref_lufs"
grep -q '^Tracked/area1-game.mod: gain [-0-9.]* dB, interpolation none,' "$L" || fail "the entry's filter: $(cat "$L")"
grep -q '^Tracked/tecnoballz.mod: gain [-0-9.]* dB, amiga on,' "$L" || fail "the entry's Amiga resampler: $(cat "$L")"
run "$BALLOT" levels "$D"
expect_status 0 "levels again"
grep -qx 'Chip: separation 100%' "$L" && grep -q 'amiga on' "$L" && grep -q 'interpolation none' "$L" \
  || fail "levels did not keep the settings: $(cat "$L")"

# On a terminal, a progress line counts the entries measured; in a pipe nothing of it shows.
# A system without pseudo-terminals (a chroot without devpts) cannot show the first half.
if script -qec true /dev/null >/dev/null 2>&1; then
  script -qec "$BALLOT levels $D" /dev/null >"$SCRATCH/terminal" 2>&1 || fail "levels on a terminal"
  grep -q $'\rmeasuring loudness: 4 of 4' "$SCRATCH/terminal" || fail "no progress line on a terminal: $(cat -A "$SCRATCH/terminal")"
else
  echo "no pseudo-terminal on this system: the progress line on a terminal is not checked"
fi
run "$BALLOT" levels "$D"
grep -q 'measuring' <<<"$err" && fail "a progress line in a pipe: $err"

# A target a real module's peak does not allow: it plays as loud as it can, and levels says so.
run "$BALLOT" levels --target -5 "$D"
expect_status 0 "levels to -5 LUFS"
grep -q "^$D/Tracked/area1-game.mod: warning: plays at .* LUFS, .* dB under the target: its peak (.* dBFS) allows no more$" <<<"$err" \
  || fail "no word of the held-back entry: $err"
grep -q "of them quieter (their peaks allow no more)" <<<"$out" || fail "the summary: $out"
a=Tracked/area1-game.mod
within "$(awk -v p="$(levels_field "$L" $a peak)" -v g="$(levels_field "$L" $a gain)" \
  'BEGIN { print p + g }')" -0.1 0.011 || fail "the held-back gain does not take the peak to -0.1 dBFS: $(grep $a "$L")"

# Options that name what is not there, or values out of range: nothing is written.
cp "$L" "$SCRATCH/levels.before"
run "$BALLOT" levels --separation Nowhere=50 "$D"
expect_status 1 "a setting for an unknown category"
expect_err "$L: a setting given for 'Nowhere', which is not a category or entry on the ballot" "unknown category"
expect_same_file "$L" "$SCRATCH/levels.before" "levels.txt after a refused setting"
for bad in "--separation 300" "--interpolation Chip=smooth" "--amiga maybe" "--target -2"; do
  # shellcheck disable=SC2086
  run "$BALLOT" levels $bad "$D"
  expect_status 2 "levels $bad"
  grep -q "^vexomir-ballot: " <<<"$err" || fail "levels $bad: $err"
done
run "$BALLOT" make --force --separation Chip/none.mod=50 "$D"
expect_status 1 "make with a setting for an unknown entry"
expect_err "$D/vote.txt: not written: 1 problem" "make refuses before writing"

# check: each entry's length, loudness, peak and gain; entries over --max-length.
run "$BALLOT" levels "$D"
run "$BALLOT" check --max-length 1:00 "$D"
expect_status 0 "check"
expect_out "Levels (levels.txt):" "check's levels"
grep -q '^  Chip/loud.mod  *0:05  *-[0-9.]* LUFS  *-[0-9.]* dBFS  gain [-+][0-9.]* dB$' <<<"$out" \
  || fail "check's line for loud.mod: $out"
expect_err "$D/Tracked/tecnoballz.mod: warning: plays 3:13, longer than the 1:00 allowed" "--max-length"
expect_err "$D/Tracked/area1-game.mod: warning: plays 1:24, longer than the 1:00 allowed" "--max-length"
grep -q "Chip/.*longer than" <<<"$err" && fail "short entries warned about: $err"
run "$BALLOT" check --max-length 5:99 "$D"
expect_status 2 "a length that is no length"

# A hand-edited file with mistakes: check names each line, and the settings it can read stay.
cat >>"$L" <<'EOT'
Chip/loud.mod: gian -3
Tracked: separation lots
Tracked/gone.mod: gain 1
EOT
run "$BALLOT" check "$D"
expect_status 1 "check of a broken levels.txt"
n=$(grep -c '' "$L")
expect_err "$L:$((n - 2)): 'Chip/loud.mod' is listed again: only its first line is read" "a repeated line"
expect_err "$L:$((n - 1)): 'separation lots': the stereo separation is a whole percentage from 0 to 200: left out" "a bad value"
expect_err "$L: warning: 'Tracked/gone.mod' is not on the ballot" "a line for no entry"
sed -i 's/^Chip\/quiet.mod: gain [-0-9.]* dB, /Chip\/quiet.mod: /' "$L"
run "$BALLOT" check "$D"
expect_err "$D/Chip/quiet.mod: warning: no gain in levels.txt: plays unlevelled" "an entry without a gain"
sed -i 's/^Chip\/loud.mod: gain [-0-9.]*/Chip\/loud.mod: gain 30/' "$L"
run "$BALLOT" check "$D"
grep -q "^$D/Chip/loud.mod: warning: its gain takes its peak to +[0-9.]* dBFS: it clips$" <<<"$err" \
  || fail "a gain that clips: $err"
printf 'Chip/loud.mod gain -3\n' >"$L"
run "$BALLOT" check "$D"
expect_err "$L:1: no ':' after the name: not read" "a line without a colon"

# Entries that cannot be measured get no gain and a message; the others are levelled.
echo "no module" >"$D/Tracked/area1-game.mod"
"$MODWRITER" tone "$D/Chip/quiet.mod" "silent" 440 2 0 >/dev/null || fail "modwriter silent"
rm "$D/Tracked/tecnoballz.mod" && mkfifo "$D/Tracked/tecnoballz.mod"
run timeout 60 "$BALLOT" levels "$D"
expect_status 0 "levels with broken entries"
expect_err "$D/Tracked/area1-game.mod: warning: not measured (does not load as a module): plays without a gain" "not a module"
expect_err "$D/Tracked/tecnoballz.mod: warning: not measured (not a regular file): plays without a gain" "a FIFO"
expect_err "$D/Chip/quiet.mod: warning: silent: plays without a gain" "a silent entry"
expect_out "$D/levels.txt: 1 entry levelled to -18.0 LUFS, 3 not measured" "the summary"
grep -q '^Chip/loud.mod: gain' "$L" || fail "the good entry lost its gain: $(cat "$L")"
grep -q '^Tracked/area1-game.mod: gain' "$L" && fail "a broken entry got a gain: $(cat "$L")"

# The voter's README.txt names the key that turns levelling off, when there is levelling.
R=$SCRATCH/readme
mkdir -p "$R/Chip" && cp "$D/Chip/loud.mod" "$R/Chip/"
run "$BALLOT" make --program /bin/true "$R"
expect_status 0 "make with a program"
grep -qF "Every entry plays at the same loudness; L turns that off and on."$'\r' "$R/README.txt" \
  || fail "README.txt does not name the levelling key: $(cat "$R/README.txt")"
rm "$R/levels.txt"
run "$BALLOT" make --force --no-levels --program /bin/true "$R"
expect_status 0 "make --no-levels with a program"
grep -q "loudness" "$R/README.txt" && fail "README.txt names levelling without a levels.txt"

# A levels.txt that is not a file is never replaced; --no-levels measures nothing.
rm "$D/Tracked/tecnoballz.mod" && cp "$MUSICS/tecnoballz.mod" "$D/Tracked/"
cp "$MUSICS/area1-game.mod" "$D/Tracked/"
rm "$L" && mkdir "$L"
run "$BALLOT" make --force "$D"
expect_status 1 "make over a folder named levels.txt"
expect_err "$L: not a regular file: not replaced" "levels.txt as a folder"
rmdir "$L"
run "$BALLOT" make --force --no-levels "$D"
expect_status 0 "make --no-levels"
[ ! -e "$L" ] || fail "make --no-levels wrote levels.txt"

[ "$failures" -eq 0 ] && echo "ballot levels: measured as libebur128 on openmpt123's render, settings, held-back gains, broken files and entries"
exit $((failures > 0))
