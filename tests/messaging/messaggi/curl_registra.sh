#!/bin/sh
# Stand-in for the curl tool: records its arguments (one a line) and its
# standard input beside itself, then prints the answer file; with the file
# "lunghezza" it prints that many bytes instead.
qui=$(dirname "$0")
: > "$qui/argomenti"
for a in "$@"; do printf '%s\n' "$a" >> "$qui/argomenti"; done
cat > "$qui/ingresso"
if [ -f "$qui/lunghezza" ]; then
  head -c "$(cat "$qui/lunghezza")" /dev/zero | tr '\0' 'x'
elif [ -f "$qui/risposta" ]; then
  cat "$qui/risposta"
fi
