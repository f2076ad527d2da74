#!/usr/bin/env bash
# vexomir.exe's file properties, as Windows reads them, name the product, this build's version
# and its competition and organiser: file_version.sh FILE_VERSION.exe VEXOMIR.exe VERSION NAME EMAIL.
set -uo pipefail
probe=$1 program=$2 version=$3 name=$4 email=$5
fail() { echo "FAIL: $*"; exit 1; }
# Named as a Windows path (Wine's Z: drive is the Unix root).
shown=$("$(dirname "$0")/wine-run.sh" "$probe" "Z:${program//\//\\}" | tr -d '\r') || fail "file_version failed: $shown"
expected="Fixed file version: $version.0
ProductName: Vexomir
ProductVersion: $version
FileVersion: $version
FileDescription: Vexomir voting program for $name
Comments: Votes go to $email
InternalName: vexomir
OriginalFilename: vexomir.exe"
diff <(printf '%s\n' "$expected") <(printf '%s\n' "$shown") || fail "the file properties differ (- expected, + shown)"
echo "vexomir.exe: Vexomir $version, for $name"
