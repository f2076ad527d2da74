#!/usr/bin/env bash
# The portable program needs nothing but glibc: its NEEDED entries and everything ldd loads are
# glibc's own libraries and the loader. Prints the newest glibc symbol version it uses.
set -uo pipefail
program=${1:?usage: libraries.sh PROGRAM}
glibc='^(linux-vdso\.so\.1|libc\.so\.6|libm\.so\.6|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|ld-linux-x86-64\.so\.2)$'
status=0

needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
[ -n "$needed" ] || { echo "FAIL: no NEEDED entries read from $program"; exit 1; }
others=$(grep -Ev "$glibc" <<<"$needed")
[ -z "$others" ] || { echo "FAIL: needs more than glibc: $others"; status=1; }

loaded=$(ldd "$program" | awk '{print $1}' | sed 's|.*/||')
grep -q '^libc\.so\.6$' <<<"$loaded" || { echo "FAIL: ldd shows no libc: $(ldd "$program")"; status=1; }
others=$(grep -Ev "$glibc" <<<"$loaded")
[ -z "$others" ] || { echo "FAIL: ldd loads more than glibc: $others"; status=1; }

newest=$(objdump -T "$program" | grep -o 'GLIBC_[0-9][0-9.]*' | sort -uV | tail -1)
[ -n "$newest" ] || { echo "FAIL: no glibc symbol versions in $program"; status=1; }
echo "needs: $(tr '\n' ' ' <<<"$needed")"
echo "newest glibc symbol version: $newest"
exit $status
