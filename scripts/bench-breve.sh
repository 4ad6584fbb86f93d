#!/usr/bin/env bash
# Every benchmark program built and run for one short round, so that a
# benchmark that no longer builds, crashes, fails its own check or loses a row
# of bench/rapporti.py fails the run. CURAVEL_BENCH_BREVE=1 (bench/AvvioBench.h)
# makes each archive a hundredth of its size and each benchmark one round of
# one iteration: the times mean nothing here (scripts/prepara-bench.sh
# --misura measures).
#
#   scripts/bench-breve.sh [CPU]     CPU: the cores to run on (taskset), default all
#
# BUILD_BENCH names the build folder (default build-bench in the source tree,
# as scripts/prepara-bench.sh).
set -euo pipefail
SORGENTI="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_BENCH="${BUILD_BENCH:-$SORGENTI/build-bench}"
CPU="${1:-}"

bash "$SORGENTI/scripts/prepara-bench.sh"

RISULTATI="$(mktemp -d "$BUILD_BENCH/breve-XXXXXX")"
trap 'rm -rf "$RISULTATI"' EXIT
export CURAVEL_BENCH_BREVE=1 QT_QPA_PLATFORM=offscreen
esegui=()
[ -n "$CPU" ] && esegui=(taskset -c "$CPU")

falliti=()
inizio=$SECONDS
while IFS= read -r programma; do
  nome="$(basename "$programma")"
  partenza=$SECONDS
  if ! "${esegui[@]}" "$programma" --benchmark_out="$RISULTATI/$nome.json" --benchmark_out_format=json \
      >"$RISULTATI/$nome.log" 2>&1; then
    falliti+=("$nome")
    echo "== $nome: terminato con errore" >&2
    tail -n 20 "$RISULTATI/$nome.log" >&2
    continue
  fi
  # a benchmark stopped by its own check (SkipWithError)
  if ! python3 - "$RISULTATI/$nome.json" <<'PY'
import json, sys
errori = [b["name"] + ": " + b.get("error_message", "")
          for b in json.load(open(sys.argv[1])).get("benchmarks", []) if b.get("error_occurred")]
print("\n".join(errori), file=sys.stderr)
sys.exit(1 if errori else 0)
PY
  then
    falliti+=("$nome")
    echo "== $nome: benchmark in errore (sopra)" >&2
  fi
  echo "$nome: $((SECONDS - partenza)) s"
done < <(find "$BUILD_BENCH/bench" -maxdepth 1 -type f -executable -name 'bench_*' | sort)

# every ratio with its measures
python3 "$SORGENTI/bench/rapporti.py" --tutti "$RISULTATI" >/dev/null || falliti+=("bench/rapporti.py")
echo "benchmark brevi: $((SECONDS - inizio)) s${CPU:+ sui core $CPU}"
if ((${#falliti[@]})); then
  echo "benchmark falliti: ${falliti[*]}" >&2
  exit 1
fi
