#!/usr/bin/env bash
# Runs one of the binding's samples under Windows Node: run-sample.sh <tools/wine/node>
# <sample.js> <folder of the DLLs> <file holding the enciphered credential>
# (the voice sample reads the credential from TORVIA_CREDENTIAL, as the kit's samples do).
set -euo pipefail
TORVIA_CREDENTIAL=$(cat "$4") exec bash "$1" --cwd "$3" "$2" "$3"
