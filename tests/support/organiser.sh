# Shared helpers of the organiser's tool tests: a private scratch folder, running a tool while
# keeping its status and output, checks that name what was expected, and ballot fixtures.
set -uo pipefail
export LC_ALL=C

: "${BALLOT:?path of vexomir-ballot}" "${TALLY:?path of vexomir-tally}" "${MODWRITER:?path of modwriter}"
: "${MUSICS:?folder of real MOD files}"

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/vexomir-tools.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run CMD...: runs it, keeping $status, $out (stdout) and $err (stderr).
run() {
  "$@" >"$SCRATCH/.out" 2>"$SCRATCH/.err"
  status=$?
  out=$(<"$SCRATCH/.out")
  err=$(<"$SCRATCH/.err")
}

expect_status() { # expected, what
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1 (stderr: $err)"
}
expect_err() { # exact line, what
  grep -qxF -- "$1" <<<"$err" || fail "$2: stderr lacks the line [$1]; it was:"$'\n'"$err"
}
expect_out() { # exact line, what
  grep -qxF -- "$1" <<<"$out" || fail "$2: stdout lacks the line [$1]; it was:"$'\n'"$out"
}
expect_same_file() { # actual, expected, what
  cmp -s "$1" "$2" || { fail "$3: $1 differs from what was expected:"; diff <(cat -A "$2") <(cat -A "$1") >&2; }
}

# tone FILE TITLE HZ: a small generated module.
tone() { "$MODWRITER" tone "$1" "$2" "$3" >/dev/null || fail "modwriter tone $1"; }

# ballot_block NAME ENTRY:MARK...: one category block exactly as the program writes it.
ballot_block() {
  local name=$1 rule entry mark field; shift
  rule=$(printf '%*s' $((${#name} + 13)) '' | tr ' ' '-')
  printf -- '- Category %s -\r\n\r\n%s\r\n' "$name" "$rule"
  for pair in "$@"; do
    entry=${pair%:*} mark=${pair##*:}
    field="$entry:"
    printf '%-32s%s\r\n' "$field" "$mark"
  done
  printf '%s\r\n\r\n\r\n\r\n' "$rule"
}

# click_hotspot WINDOW NAME: clicks the middle of the program's hotspot NAME ("score7",
# "next", "close", ...), from the program's own table that $HOTSPOT_TABLE prints.
click_hotspot() {
  local left top right bottom
  read -r left top right bottom < <("${HOTSPOT_TABLE:?path of print_hotspots}" |
                                      awk -v spot="$2" '$1 == spot { print $2, $3, $4, $5 }')
  [ -n "${bottom:-}" ] || { fail "no hotspot $2 in the program's table"; return 1; }
  xdotool mousemove --window "$1" $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
