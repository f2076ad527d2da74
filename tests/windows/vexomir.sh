#!/usr/bin/env bash
# The program as the end-to-end scripts start it: vexomir.exe ($VEXOMIR_EXE) under Wine.
exec "$(dirname "$0")/wine-run.sh" "${VEXOMIR_EXE:?the Windows program (ctest sets it)}"
