#!/usr/bin/env bash
# The benchmarks' own set-up: the packages only they need (Qt's Firebird driver
# QIBASE, their peer; never a dependency of the library or the tests), then a
# benchmark build in a folder of its own.
#
#   scripts/prepara-bench.sh                  installs, configures, builds
#   scripts/prepara-bench.sh --misura [CPU]   also runs the benchmarks on the
#                                             given cores (default 6,7) and
#                                             prints the minima and the ratios
#
# BUILD_BENCH names the build folder (default build-bench in the source tree);
# RISULTATI the folder of the JSON results (default $BUILD_BENCH/risultati);
# the benchmark programs land in $BUILD_BENCH/bench;
# PROGRAMMI the programs run by --misura (default: database griglia agenda
# voci generazione infortuni; bench_server needs its own server, see its header).
set -euo pipefail
SORGENTI="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_BENCH="${BUILD_BENCH:-$SORGENTI/build-bench}"
RISULTATI="${RISULTATI:-$BUILD_BENCH/risultati}"

bash "$SORGENTI/scripts/install-deps.sh"
PKGS=(libqt6sql6-ibase)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A folder of its own leaves the tests out; a folder already configured (the
# tests' build/, as .ci/run gives it) keeps them and shares its objects.
if [ -e "$BUILD_BENCH/CMakeCache.txt" ]; then
  cmake -S "$SORGENTI" -B "$BUILD_BENCH" -DCURAVEL_BENCH=ON >/dev/null
else
  cmake -S "$SORGENTI" -B "$BUILD_BENCH" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCURAVEL_BENCH=ON -DCURAVEL_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD_BENCH"

[ "${1:-}" = "--misura" ] || exit 0
CPU="${2:-6,7}"
mkdir -p "$RISULTATI"
export QT_QPA_PLATFORM=offscreen
for p in ${PROGRAMMI:-database griglia agenda voci generazione infortuni}; do
  echo "== bench_$p (core $CPU)"
  taskset -c "$CPU" "$BUILD_BENCH/bench/bench_$p" \
    --benchmark_out="$RISULTATI/bench_$p.json" --benchmark_out_format=json
done
python3 "$SORGENTI/bench/rapporti.py" "$RISULTATI"
