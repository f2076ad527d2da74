#!/usr/bin/env bash
# The music layer's PulseAudio output, heard at a private server's null sink: with a stream far
# longer than any bound here (20 s), Stop, a seek and a track change are heard only if the
# output drops what it queued, and the position shown is the one heard only if the output says
# what it holds. A stream held after Stop is closed, and Play opens one again. And the layer
# plays through SDL when told to or when no server answers.
# Usage: pulse_output_test.sh PULSE_PLAYER SOURCE_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
player=$1 source_dir=$2
work=$(mktemp -d)
pids=()
finish() {
  local p
  for p in ${pids[@]+"${pids[@]}"}; do kill "$p" 2>/dev/null || true; done
  for p in ${pids[@]+"${pids[@]}"}; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.log "$work"/pulse/*.log; do echo "--- $f"; cat "$f"; done; exit 1; }
poll() { # seconds, command...: until the command succeeds
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# shellcheck source=../support/pulse.sh
source "$source_dir/tests/support/pulse.sh"
pulse_start "$work/pulse" test || fail "PulseAudio did not start"
pids+=("$PULSE_PID")
unset SDL_AUDIODRIVER

# What the sink plays, as "sound" and "silence" lines (a silence is 200 ms of zeros).
parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 -d test.monitor 2>"$work/parec.log" \
  | python3 "$source_dir/tests/support/listen.py" 44100 200 3 >"$work/heard" &
pids+=("$!")
listening() { pactl list short source-outputs | grep -q .; }
poll 30 listening || fail "parec did not connect"

mkfifo "$work/commands"
BASSMOD_LOG_OUTPUT=1 BASSMOD_PULSE_BUFFER_MS=20000 "$player" "$work" <"$work/commands" \
  >"$work/player.log" 2>"$work/player-stderr.log" &
playing=$!
pids+=("$playing")
exec 3>"$work/commands"
sent=0
carried_out() { [ "$(grep -c '^done ' "$work/player.log")" -ge "$sent" ]; }
send() { # command: waits until the player has carried it out
  echo "$1" >&3
  sent=$((sent + 1))
  poll 60 carried_out || fail "the player did not do: $1"
}
heard() { grep -c . "$work/heard" || true; }
no_stream() { [ -z "$(pactl list short sink-inputs)" ]; }
expect() { # what (sound or silence), lines heard before the step, step
  local what=$1 before=$2 step=$3
  poll 10 awk -v w="$what" -v n="$before" 'NR > n && $1 == w {found = 1} END {exit !found}' "$work/heard" \
    || fail "$step: no $what heard at the sink within 10 s"
}

# step                     commands              then heard
steps=(
  "first Play|load tone;play|sound"
  "Stop|stop|silence"
  "a load with the stream closed, then Play|load tone;play|sound"
  "Stop again|stop|silence"
  "Play again|play|sound"
  "seek into the silent half|seek 15|silence"
  "seek back to the tone|seek 1|sound"
  "track change to a silent module|load silent;play|silence"
  "track change to the tone|load tone;play|sound"
)
for row in "${steps[@]}"; do
  IFS='|' read -r step commands what <<<"$row"
  before=$(heard)
  IFS=';' read -ra list <<<"$commands"
  for c in "${list[@]}"; do send "$c"; done
  expect "$what" "$before" "$step"
  if [ "$step" = "first Play" ]; then
    # The direct output, with the long stream asked for: otherwise nothing above shows a drop.
    grep -q '^bassmod: sound output: PulseAudio (stream of' "$work/player-stderr.log" \
      || fail "the PulseAudio output was not the one opened"
    ms=$(sed -n 's/^bassmod: sound output: PulseAudio (stream of \([0-9]*\) ms.*/\1/p' "$work/player-stderr.log")
    [ "$ms" -ge 15000 ] || fail "the server granted a stream of $ms ms, too short to show a drop"
    pactl list sink-inputs | grep -q 'media.name = "Music"' || fail "no stream of ours on the server"
    send position
    at=$(sed -n 's/^position //p' "$work/player.log" | tail -1)
    awk -v at="$at" 'BEGIN {exit !(at < 10)}' \
      || fail "at $at s right after the first Play: the point mixed 20 s ahead, not the one heard"
  fi
  if [ "$step" = Stop ]; then
    poll 30 no_stream || fail "the stream held after Stop stayed open on the server"
  fi
done
echo quit >&3
exec 3>&-
gone() { ! kill -0 "$playing" 2>/dev/null; }
poll 30 gone || fail "the player did not end at quit"
wait "$playing" || fail "the player ended with status $?"
poll 30 no_stream || fail "the stream stayed on the server after quit"

# SDL instead: SDL asked for by name, or no server answering.
#   what                          environment
fallbacks=(
  "SDL's dummy driver asked for|SDL_AUDIODRIVER=dummy|^bassmod: sound output: SDL (dummy)$"
  "no server answers|PULSE_SERVER=unix:$work/none SDL_AUDIODRIVER=pulseaudio|^bassmod: sound output: not PulseAudio ("
)
for row in "${fallbacks[@]}"; do
  IFS='|' read -r what environment line <<<"$row"
  printf 'load tone\nplay\nstop\nquit\n' \
    | env $environment BASSMOD_LOG_OUTPUT=1 "$player" "$work" >"$work/fallback.log" 2>"$work/fallback-stderr.log" \
    || fail "$what: the player failed"
  grep -q "$line" "$work/fallback-stderr.log" || fail "$what: not '$line' in: $(cat "$work/fallback-stderr.log")"
  grep -q 'PulseAudio (stream' "$work/fallback-stderr.log" && fail "$what: the PulseAudio output was opened"
  [ "$(grep -c '^done ' "$work/fallback.log")" = 3 ] || fail "$what: the player did not do all three commands"
done
echo "PASS"
