#!/usr/bin/env bash
# Before a release: clang-tidy over every file of src/, host/ and libs/ (the
# cache of clean readings still spares what has not changed); when all are
# clean, their SHA-256 go into scripts/stile-rilascio.txt, to be committed,
# and the style check of .ci/run reads only the files that change after it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
python3 scripts/verifica-stile.py --tutto
