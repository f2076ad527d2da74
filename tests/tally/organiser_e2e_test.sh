#!/usr/bin/env bash
# From folder to results: vexomir-ballot makes a voting folder with the program in it, three
# voters vote in the real program on a virtual display (xdotool clicks on the hotspots), and
# vexomir-tally counts the three returned ballots to the expected ranking.
source "$(dirname "$0")/../support/organiser.sh"
: "${PROGRAM:?path of the vexomir program}" "${XSESSION:?path of tests/support/xsession.sh}"
: "${HOTSPOT_TABLE:?path of print_hotspots}"
source "$XSESSION"

D=$SCRATCH/party
mkdir -p "$D/Chip" "$D/Tracked"
tone "$D/Chip/a.mod" "tone a" 440
tone "$D/Chip/b.mod" "tone b" 550
cp "$MUSICS/tecnoballz.mod" "$D/Tracked/c.mod"
run "$BALLOT" make --program "$PROGRAM" "$D"
expect_status 0 "make --program"
run "$BALLOT" check "$D"
expect_status 0 "check of the made folder"
[ "$failures" -eq 0 ] || finish  # no folder to vote in

xsession_start || exit 1
xsession_defer 'rm -rf "$SCRATCH"'  # the session's exit trap replaces the one of organiser.sh
export SDL_AUDIODRIVER=dummy

# vote FOLDER CLICK...: runs the folder's own copy of the program there and clicks; a click is a
# score 0..10, "next" or "close". Returns once the program has ended.
vote() {
  local folder=$1 pid window; shift
  (cd "$folder" && exec ./vexomir) &
  pid=$!
  xsession_defer "kill $pid 2>/dev/null"
  window=$(xsession_wait_window Vexomir 60) || { fail "$folder: no Vexomir window"; return; }
  # Clicks are read once the face is painted: the window then shows more than one colour.
  xsession_poll 60 sh -c '[ "$(import -window "$1" -format %k info: 2>/dev/null)" -gt 1 ]' _ "$window" \
    || { fail "$folder: the window stayed blank"; return; }
  for click in "$@"; do
    case $click in
      next|close) click_hotspot "$window" "$click" ;;
      *) click_hotspot "$window" "score$click" ;;
    esac
  done
  xsession_poll 60 sh -c '! kill -0 "$1" 2>/dev/null' _ "$pid" || fail "$folder: the program did not close"
  wait "$pid" || fail "$folder: the program ended with status $?"
}

# Play order: Chip/a.mod, Chip/b.mod, Tracked/c.mod. The third voter changes two minds.
for v in 1 2 3; do cp -r "$D" "$SCRATCH/voter$v"; done
vote "$SCRATCH/voter1" 7 next 3 next 10 close
vote "$SCRATCH/voter2" 9 next next 6 close
vote "$SCRATCH/voter3" 2 5 next 8 next 4 0 close

expected() { # file, a b c
  { ballot_block Chip "a.mod:[$2]" "b.mod:[$3]"; ballot_block Tracked "c.mod:[$4]"; } >"$1"
}
expected "$SCRATCH/expected1.txt" 7 3 10
expected "$SCRATCH/expected2.txt" 9 x 6
expected "$SCRATCH/expected3.txt" 5 8 x
for v in 1 2 3; do
  expect_same_file "$SCRATCH/voter$v/vote.txt" "$SCRATCH/expected$v.txt" "ballot of voter $v"
done

mkdir -p "$SCRATCH/mail"
for v in 1 2 3; do cp "$SCRATCH/voter$v/vote.txt" "$SCRATCH/mail/voter$v.txt"; done
run "$TALLY" --competition "Party" -o "$SCRATCH/results.txt" "$D/vote.txt" "$SCRATCH/mail"
expect_status 0 "tally"
# The entries are named by their modules' titles, read beside the master.
cat >"$SCRATCH/expected-results.txt" <<EOT
===============================================================================
                                     Party
                                    Results
===============================================================================

No deadline; 3 voters counted.
Ranked by points (the sum of the scores); equal ones share a rank.


Chip
----

 Rank  Points  Votes  Average  Entry
    1      21      3     7.00  tone a
    2      11      2     5.50  tone b


Tracked
-------

 Rank  Points  Votes  Average  Entry
    1      16      2     8.00  tecnoballz


3 ballots counted, 0 rejected
EOT
expect_same_file "$SCRATCH/results.txt" "$SCRATCH/expected-results.txt" "results of the three voters"
finish
