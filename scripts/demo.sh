#!/usr/bin/env bash
# Installs what is missing, builds, lays out a demo installation in demo/ and
# opens the agenda on it through the host program.
#   bash scripts/demo.sh [--nuova] [voce]
# --nuova removes demo/ first, so that the demo starts again from its sample
# rows; voce is the entry to open (empty: the host's own window).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1-}" == "--nuova" ]]; then
  nuova=1
  shift
fi
# first, so that a machine without a desktop has xvfb-run when told to use it
bash scripts/install-deps.sh
# The windows need a desktop session; Qt's offscreen platform is the one exception.
if [[ -z "${DISPLAY-}" && -z "${WAYLAND_DISPLAY-}" && -z "${QT_QPA_PLATFORM-}" ]]; then
  echo "Nessuno schermo disponibile: avviare la demo da una sessione grafica (X11 o Wayland) o con" >&2
  echo "  xvfb-run -a -s \"-screen 0 1366x768x24\" bash scripts/demo.sh" >&2
  exit 1
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# only what the demo runs: the host, the library, its sibling libraries and the report projects
cmake --build build --target curavel-host Torvik Plevon Orlen ReportProgetti
if [[ -n "${nuova-}" ]]; then
  rm -rf demo
fi
if [[ ! -e demo/dati/archivio.fdb ]]; then
  echo "Preparazione dell'installazione dimostrativa in demo/ (archivio e dati di esempio, circa 30 secondi)..."
fi
# root is refused on the installation's own lock folder: the demo's run as root keeps one of its own
if [[ $EUID -eq 0 && -z "${FIREBIRD_LOCK-}" ]]; then
  export FIREBIRD_LOCK="$PWD/demo/fblock"
fi
exec build/curavel-host --demo "$PWD/demo" --voce "${1-ShowAgendaFormX}" --utente 1 --finestra 1
