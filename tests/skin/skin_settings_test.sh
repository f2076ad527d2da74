#!/usr/bin/env bash
# Test of the generator's settings: names and addresses that fit give a sound skin, and those
# that do not fail with a message naming the setting.
# Usage: skin_settings_test.sh SKIN_GENERATOR SKIN_CHECK
set -u
generator=$1 check=$2
work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT
status=0

# expectation | competition name | organiser's address | text the message must hold
cases=(
  "ok|Vexomir Party 2027|votes@example.org|"
  "ok|Évoke 2027 – Köln|votes@example.org|"
  "ok|Revision|compo-votes@revision-party.net|"
  "ok|Revision|Émile\$orga@x.org|"
  "ok|The Very Long Demoparty Name 2027|x@y.z|"
  "fail|Vexomir Party 2027|the.organiser.of.this.competition@example.org|VEXOMIR_ORGANISER_EMAIL"
  "fail|Vexomir Party 2027||VEXOMIR_ORGANISER_EMAIL \"\" is empty"
  "fail|Vexomir Party 2027|vötes-of-the-competition@example.org|VEXOMIR_ORGANISER_EMAIL \"vötes-of"
  "ok|An Extremely Long Competition Name That Goes On|votes@example.org|"
  "fail|An Extremely Long Competition Name That Goes On And On Until 2027|votes@example.org|VEXOMIR_COMPETITION_NAME"
  "fail|Supercalifragilisticexpialidocious2027|votes@example.org|VEXOMIR_COMPETITION_NAME"
  "fail|Party ✓|votes@example.org|VEXOMIR_COMPETITION_NAME \"Party ✓\" holds U+2713"
  "fail|$(printf 'Two\nLines')|votes@example.org|control character"
  "fail|$(printf 'Caf\351 2027')|votes@example.org|is not UTF-8 text"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -d '' expect name email message < <(printf '%s\0' "$entry")
  out="$work/case" && rm -rf "$out" && mkdir -p "$out"
  if "$generator" "$out" "$name" "$email" 2>"$work/stderr"; then
    if [ "$expect" != ok ]; then
      echo "FAIL: \"$name\" / \"$email\" was accepted"; status=1
    elif ! "$check" "$out/background.bmp" "$out/lit.bmp"; then
      echo "FAIL: \"$name\" / \"$email\" drew an unsound skin"; status=1
    fi
  else
    if [ "$expect" != fail ]; then
      echo "FAIL: \"$name\" / \"$email\" was refused: $(cat "$work/stderr")"; status=1
    elif ! grep -qF -- "$message" "$work/stderr"; then
      echo "FAIL: \"$name\" / \"$email\": message lacks \"$message\": $(cat "$work/stderr")"; status=1
    elif [ -e "$out/background.bmp" ] || [ -e "$out/lit.bmp" ]; then
      echo "FAIL: \"$name\" / \"$email\" left an image behind"; status=1
    fi
  fi
done
exit $status
