#!/usr/bin/env bash
# The voting folder is found beside the program: started with another working folder (a
# shortcut, a file manager) it opens, votes in and saves its own folder's ballot, locks it there
# and plays its modules; a vote.txt in the working folder still comes first. Started alone where
# an archive tool puts what it opens (the temporary folder, a folder named like a zip) it says
# to unpack; alone elsewhere it says there is no vote.txt. Runs vexomir.exe under Wine too.
set -uo pipefail
source "$SOURCE_DIR/tests/app/session.sh"
vx_init

# The program as a voter's copy in DIR; start_copy starts it from $folder. The temporary
# folder is $WORK/tmp (TMPDIR), and Wine's own under Wine.
if [ -n "${VEXOMIR_EXE:-}" ]; then
    # The user's TEMP in the prefix's registry, a folder of drive C:.
    temporary=$(sed -n 's/^"TEMP"="[Cc]:\\\\\(.*\)"\r\?$/\1/p' "$WINEPREFIX/user.reg" | sed 's/\\\\/\//g')
    temporary=$WINEPREFIX/drive_c/$temporary
    [ -d "$temporary" ] || fail "no temporary folder in the Wine prefix: $temporary"
else
    temporary=$WORK/tmp
    mkdir -p "$temporary"
fi
program_in() { # dir
    mkdir -p "$1"
    if [ -n "${VEXOMIR_EXE:-}" ]; then
        cp "$VEXOMIR_EXE" "$1/vexomir.exe" && copy=(VEXOMIR_EXE="$1/vexomir.exe") program=$VEXOMIR
    else
        cp "$VEXOMIR" "$1/vexomir" && copy=(TMPDIR="$temporary") program=$1/vexomir
    fi || fail "cannot copy the program to $1"
}
start_copy() {
    local VEXOMIR=$program
    vx_start "${copy[@]}"
    vx_park
    vx_wait vx_painted
}
errors() { tr -d '\r' <"$folder.log.err"; }

# The reference: the voting folder started as its own working folder.
vx_folder own
vx_tone Mix/a.mod Alpha 440
vx_tone Mix/b.mod Bravo 660
vx_block Mix "a.mod:[x]" "b.mod:[x]"
program_in "$folder"
own=$folder
start_copy
vx_info "$WORK/own.ppm"
vx_close

# From another working folder: the same face, the votes saved beside the program, the lock
# made there and not in the working folder.
vx_folder elsewhere
start_copy
vx_info_is "$WORK/own.ppm" || fail "elsewhere: the ballot beside the program is not shown"
[ -e "$own/.vote.txt.lock" ] || fail "elsewhere: no lock beside the ballot"
vx_click next
vx_click score7
vx_park
vx_wait vx_check lit:score7
vx_close
grep -q '^b.mod: *\[7\]' "$own/vote.txt" || fail "elsewhere: the vote was not saved beside the program"
[ -z "$(ls -A "$folder")" ] || fail "elsewhere: files were made in the working folder: $(ls -A "$folder")"

# A ballot in the working folder comes first.
vx_folder first
vx_tone Mix/c.mod Charlie 880
vx_block Mix "c.mod:[x]"
start_copy
vx_info_not "$WORK/own.ppm" || fail "first: the ballot beside the program was opened"
vx_click score3
vx_park
vx_wait vx_check lit:score3
vx_close
grep -q '^c.mod: *\[3\]' "$folder/vote.txt" || fail "first: the working folder's ballot was not saved"
grep -q '^b.mod: *\[7\]' "$own/vote.txt" || fail "first: the ballot beside the program changed"

# Alone, with no ballot anywhere.
unpack="vexomir: No vote.txt here: unpack the whole folder first, then start Vexomir there"
# The prefix is shared with the other tests: what goes into its temporary folder goes again.
xsession_defer "rm -rf '$temporary/Temp1_votes.zip' '$temporary/ark.x4Tq'"
n=0
for place in "$temporary/Temp1_votes.zip" "$temporary/ark.x4Tq" "$WORK/Downloads/votes.zip/votes" \
    "$WORK/Downloads/VOTES.ZIP" "$WORK/Downloads/votes"; do
    program_in "$place"
    n=$((n + 1))
    vx_folder "alone-$n"
    start_copy
    vx_close
    case $place in
    */Downloads/votes) expected="vexomir: No vote.txt in this folder" ;;
    *) expected=$unpack ;;
    esac
    [ "$(errors)" = "$expected" ] || fail "$place: stderr was '$(errors)', not '$expected'"
    [ -z "$(ls -A "$folder")" ] || fail "$place: files were made: $(ls -A "$folder")"
done
echo "folder: the ballot beside the program is found, the working folder's comes first, unpacking is asked for"
