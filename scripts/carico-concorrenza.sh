#!/usr/bin/env bash
# Runs the concurrency tests again and again on two cores kept busy by CPU
# burners, as a loaded workstation is, and prints the failures by kind.
#
#   bash scripts/carico-concorrenza.sh [runs] [program:filter ...]
#
# runs: 40 unless told; without programs, the numbering's tests in process
# and through the test server. Uses the build of scripts/test.sh (build/).
set -uo pipefail
cd "$(dirname "$0")/.."
giri=${1:-40}
shift || true
programmi=("$@")
if [ ${#programmi[@]} -eq 0 ]; then
  programmi=("test_documents:DueProcessi.*:TrasferimentoConcorrente.*:InserimentoTest.Numer*"
             "test_server:Numer*")
fi
build=$PWD/build
[ -x "$build/tests/test_documents" ] || { echo "Manca la build: eseguire prima bash scripts/test.sh" >&2; exit 2; }
nuclei=${CARICO_NUCLEI:-0,1}
esiti=$(mktemp -d)
bruciatori=()
for _ in 1 2; do
  taskset -c "$nuclei" sh -c 'while :; do :; done' &
  bruciatori+=($!)
done
trap 'kill "${bruciatori[@]}" 2>/dev/null; rm -rf "$esiti"' EXIT

export QT_QPA_PLATFORM=offscreen FIREBIRD_LOCK=$build/fblock
falliti=0
for ((g = 1; g <= giri; g++)); do
  for voce in "${programmi[@]}"; do
    programma=${voce%%:*}
    filtro=${voce#*:}
    [ "$filtro" = "$voce" ] && filtro='*'
    uscita=$esiti/$g-$programma.txt
    inizio=$(date +%s.%N)
    if (cd "$build/tests" && taskset -c "$nuclei" "./$programma" --gtest_filter="$filtro") >"$uscita" 2>&1; then
      esito=ok
    else
      esito=FALLITO
      falliti=$((falliti + 1))
      # the kind: each failed test with the first line its failure printed
      awk '/: Failure$/ { getline riga; print "  " riga; exit }' "$uscita" >>"$esiti/tipi"
      grep -h '^\[  FAILED  \] [A-Za-z]' "$uscita" | grep -v ' tests\?, listed' | sort -u | sed 's/^/  /' >>"$esiti/tipi"
      cp "$uscita" "/tmp/carico-$g-$programma.txt"
    fi
    printf 'giro %d %s: %s (%.1f s)\n' "$g" "$programma" "$esito" "$(echo "$(date +%s.%N) - $inizio" | bc)"
  done
done
echo
if [ "$falliti" -eq 0 ]; then
  echo "$giri giri sotto carico: nessun fallimento"
else
  echo "$giri giri sotto carico: $falliti programmi falliti (uscite in /tmp/carico-*.txt); per tipo:"
  sort "$esiti/tipi" | uniq -c | sort -rn
  exit 1
fi
