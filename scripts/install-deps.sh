#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are missing.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  lld                  # the linker the build uses when present (cmake/Compilazione.cmake)
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev
  qt6-translations-l10n
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  firebird3.0-server   # the server the tests start on a port of their own (scripts/server-firebird.sh)
  libboost-dev
  python3
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils
  pxlib-dev            # the accounting program's Paradox tables
  fonts-dejavu-core
  fonts-liberation     # Arial and Times New Roman by their metric twins
  libcurl4-openssl-dev # mail, FTP and web calls
  curl nlohmann-json3-dev   # the SMS gateway: its tool and its JSON answers
  libxlsxwriter-dev    # answers exported as spreadsheets
  libshp-dev           # answers exported as dBase tables (shapelib's DBF module)
  libsqlite3-dev       # SQL over the accounting program's Paradox tables
  qt6-charts-dev libqt6opengl6-dev   # charts of the answers (Qt Charts' CMake files need Qt OpenGL)
  python3-aiosmtpd python3-pyftpdlib python3-openssl   # the SMTP and FTP (and FTPS) servers the tests start
  python3-dbfread python3-openpyxl   # readers not ours of the exported dBase tables and workbooks
  xvfb xauth           # the demo on a virtual screen (xvfb-run) where there is no desktop
  openbox              # the window manager the windows' fit test starts on its own virtual screen
  iproute2 nftables    # the vanished workstation's test: network namespaces of its own, its packets dropped
  clang-format clang-tidy   # the house style (scripts/verifica-stile.py)
  python3-clang clang  # the areas check reads the code through libclang, Qt precompiled by clang++ (scripts/verifica-aree.py)
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Mancano ${missing[*]}: eseguire questo script come root." >&2; exit 1; }
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  # The package enables its system service, and starts it where an init system
  # runs: a fresh install leaves it stopped and disabled, so that no server but
  # the tests' own answers on this machine.
  if [[ " ${missing[*]} " == *" firebird3.0-server "* ]]; then
    $SUDO /etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true
    $SUDO update-rc.d firebird3.0 disable >/dev/null 2>&1 || true
  fi
fi
