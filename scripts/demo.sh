#!/usr/bin/env bash
# Installs what is missing, builds, lays out a demo installation in demo/ and
# opens the agenda on it through the host program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
exec build/curavel-host --demo "$PWD/demo" --voce "${1-ShowAgendaFormX}" --utente 1 --finestra 1
