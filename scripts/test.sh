#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# CURAVEL_BENCH=ON also builds the benchmarks in the same folder (as .ci/run
# does, so that one build serves the tests and the benchmarks' short round).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCURAVEL_BENCH="${CURAVEL_BENCH:-OFF}" >/dev/null
cmake --build build
cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
