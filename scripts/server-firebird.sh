#!/usr/bin/env bash
# A private Firebird 3 server (Debian's firebird3.0-server) for the tests and
# the benchmarks: its own configuration, security database, lock folder,
# temporary folder, log and loopback port, all under the folder given. No
# system service, configuration or database is touched; root or any user.
#
#   ISC_PASSWORD=... [PASSWORD_UTENTE=...] bash scripts/server-firebird.sh avvia <cartella>
#        [--porta N] [--legato-a PID] [--utente NOME] [--indirizzo IP]
#   bash scripts/server-firebird.sh ferma <cartella>
#
# avvia  gives SYSDBA the password in ISC_PASSWORD (never printed), starts the
#        server on 127.0.0.1 at a free port (or N), writes <cartella>/porta and
#        <cartella>/pid and returns once the server listens there. Clients name
#        the archives 127.0.0.1/<porta>:<path>. With --legato-a the server is
#        also stopped when process PID ends (a test program that died). With
#        --utente it also creates the clinic's own user NOME, password in
#        PASSWORD_UTENTE (never printed): no administrator, allowed to create
#        databases, so that the archives it creates are its own. With
#        --indirizzo it listens on that address of its network namespace
#        instead of 127.0.0.1 (a test's own namespace).
# ferma  stops the server and whatever avvia left running for it.
#
# Debian's build writes the engine's own messages to /var/log/firebird/
# firebird3.0.log (a folder fixed at build time, no setting moves it; lost
# when the user may not write there); what the server prints goes to
# <cartella>/firebird.log.
set -euo pipefail

SCRIPT=$(readlink -f "$0")
SERVER=/usr/sbin/firebird
ISQL=/usr/bin/isql-fb
FB=""
for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0; do
  [ -f "$d/intl/libfbintl.so" ] && { FB=$d; break; }
done
SICUREZZA_PACCHETTO=/var/lib/firebird/3.0/system/security3.fdb
SCHEMA_SICUREZZA=/usr/share/firebird/3.0/security.sql

errore() { echo "server-firebird: $*" >&2; exit 1; }

uso() {
  echo "uso: ISC_PASSWORD=... [PASSWORD_UTENTE=...] $0 avvia <cartella> [--porta N] [--legato-a PID] [--utente NOME] [--indirizzo IP] | $0 ferma <cartella>" >&2
  exit 2
}

# A process that still runs: a zombie is not, unless threads of it are left
# (they still hold its files and sockets).
in_vita() {
  local pid=$1 riga stato
  local -a compiti
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  # builtins only: the watcher asks this five times a second
  { read -r riga <"/proc/$pid/stat"; } 2>/dev/null || return 1
  stato=${riga##*) } # the state follows the name, which may hold spaces
  stato=${stato%% *}
  [ -n "$stato" ] || return 1
  [ "$stato" != Z ] && return 0
  compiti=("/proc/$pid/task/"*)
  ((${#compiti[@]} > 1))
}

# The process of a pid file, when it is still alive and is the program expected.
vivo() {
  local pid=$1 programma=$2
  local -a argomenti
  in_vita "$pid" || return 1
  { mapfile -d '' -t argomenti <"/proc/$pid/cmdline"; } 2>/dev/null || return 1
  [[ " ${argomenti[*]} " == *"$programma"* ]]
}

leggi() { [ -f "$1" ] && cat "$1" || true; }

# The address in /proc/net/tcp's form: the bytes in the host's (little-endian) order.
esadecimale_ip() {
  local a b c d
  IFS=. read -r a b c d <<<"$1"
  printf '%02X%02X%02X%02X' "$d" "$c" "$b" "$a"
}

# True when process $1 holds the socket listening on the server's address, port $2.
in_ascolto() {
  local pid=$1 esadecimale inode
  esadecimale=$(printf '%s:%04X' "$(esadecimale_ip "$indirizzo")" "$2")
  inode=$(awk -v locale="$esadecimale" '$2 == locale && $4 == "0A" {print $10; exit}' /proc/net/tcp)
  [ -n "$inode" ] || return 1
  # one program for all its descriptors: on a loaded machine each one costs
  [ -n "$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 -lname "socket:\[$inode\]" -print -quit 2>/dev/null)" ]
}

porta_occupata() {
  local esadecimale
  esadecimale=$(printf ':%04X' "$1")
  awk -v p="$esadecimale" 'substr($2, length($2) - 4) == p && $4 == "0A" {trovata = 1} END {exit !trovata}' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# The engine of this folder, in this process's children only (isql-fb).
ambiente_locale() {
  export FIREBIRD="$cartella/firebird" FIREBIRD_LOCK="$cartella/lock" FIREBIRD_TMP="$cartella/tmp"
  unset ISC_USER
}

scrivi_configurazione() {
  local porta=$1
  cat >"$cartella/firebird/firebird.conf" <<EOF
# Written by scripts/server-firebird.sh: a private server for this folder.
# Super: the server alone opens the archives it serves, and the engine of
# any other process is refused them instead of sharing them unseen.
ServerMode = Super
RemoteServicePort = $porta
RemoteBindAddress = $indirizzo
SecurityDatabase = $cartella/security3.fdb
TempDirectories = $cartella/tmp
UdfAccess = None
EOF
}

prepara() {
  mkdir -p "$cartella/firebird/intl" "$cartella/lock" "$cartella/tmp"
  chmod 700 "$cartella/lock" "$cartella/tmp"
  # what the configuration reads under its root: plugins, character sets, messages
  cp /etc/firebird/3.0/plugins.conf /etc/firebird/3.0/fbintl.conf "$cartella/firebird/"
  cp /etc/firebird/3.0/fbintl.conf "$cartella/firebird/intl/"
  ln -sf "$FB/intl/libfbintl.so" "$cartella/firebird/intl/libfbintl.so"
  ln -sf "$FB/firebird.msg" "$cartella/firebird/firebird.msg"
  printf 'security.db = %s/security3.fdb\n{\n\tRemoteAccess = false\n}\n' "$cartella" \
    >"$cartella/firebird/databases.conf"
  scrivi_configurazione 3050

  rm -f "$cartella/security3.fdb"
  (
    ambiente_locale
    if [ -r "$SICUREZZA_PACCHETTO" ]; then
      cp "$SICUREZZA_PACCHETTO" "$cartella/security3.fdb"
    else
      # readable by root and the firebird group only: built as the package builds it
      echo "create database '${cartella//\'/\'\'}/security3.fdb' user 'SYSDBA';" | "$ISQL" -q >/dev/null
      "$ISQL" -q -user SYSDBA -i "$SCHEMA_SICUREZZA" "$cartella/security3.fdb" >/dev/null
    fi
    chmod 600 "$cartella/security3.fdb"
    # the statements go through a pipe, never the command line; isql's answer is not shown
    local p=${ISC_PASSWORD//\'/\'\'}
    printf "create or alter user SYSDBA password '%s';\ncommit;\n" "$p" \
      | "$ISQL" -q -ch UTF8 -user SYSDBA "$cartella/security3.fdb" >/dev/null 2>&1 \
      || errore "password di SYSDBA non impostata"
    if [ -n "$utente" ]; then
      local pu=${PASSWORD_UTENTE//\'/\'\'}
      printf "create or alter user %s password '%s';\ngrant create database to user %s;\ncommit;\n" \
        "$utente" "$pu" "$utente" \
        | "$ISQL" -q -ch UTF8 -user SYSDBA "$cartella/security3.fdb" >/dev/null 2>&1 \
        || errore "utente $utente non creato"
    fi
  )
}

# Starts the server on port $1; 0 once it listens there, 1 when the port was
# taken meanwhile, anything else on failure.
prova_porta() {
  local porta=$1 pid limite
  scrivi_configurazione "$porta"
  (
    ambiente_locale
    unset ISC_PASSWORD PASSWORD_UTENTE
    cd "$cartella"
    exec setsid "$SERVER" </dev/null >>"$cartella/firebird.log" 2>&1
  ) &
  pid=$!
  echo "$pid" >"$cartella/pid"
  # a time, not a count of rounds: on a loaded machine each round is slower,
  # and the caller must hear this script's reason before it gives up waiting
  limite=$((SECONDS + 60))
  while ((SECONDS < limite)); do
    if in_ascolto "$pid" "$porta"; then
      echo "$porta" >"$cartella/porta"
      return 0
    fi
    # our own child: until it has become the server it still runs this
    # script, so only its end counts, never the program it runs
    if ! in_vita "$pid"; then
      wait "$pid" 2>/dev/null || true
      rm -f "$cartella/pid"
      porta_occupata "$porta" && return 1
      tail -n 20 "$cartella/firebird.log" >&2 || true
      return 2
    fi
    if porta_occupata "$porta" && ! in_ascolto "$pid" "$porta"; then
      # another process listens there: the server would retry for a minute
      scarta_figlio "$pid"
      return 1
    fi
    sleep 0.05
  done
  scarta_figlio "$pid"
  errore "il server non risponde sulla porta $porta"
}

# Ends a server that never listened (nothing served yet, nothing to save),
# whether or not it has become the server yet.
scarta_figlio() {
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  rm -f "$cartella/pid"
}

avvia() {
  local porta="" legato=""
  utente=""
  while (($#)); do
    case $1 in
      --porta) porta=${2:?}; shift 2 ;;
      --legato-a) legato=${2:?}; shift 2 ;;
      --utente) utente=${2:?}; shift 2 ;;
      --indirizzo) indirizzo=${2:?}; shift 2 ;;
      *) uso ;;
    esac
  done
  [[ "$indirizzo" =~ ^([0-9]{1,3}\.){3}[0-9]{1,3}$ ]] || errore "indirizzo non valido: $indirizzo"
  [ -x "$SERVER" ] && [ -n "$FB" ] || errore "$SERVER assente: installare firebird3.0-server"
  [ -x "$ISQL" ] || errore "$ISQL assente: installare firebird3.0-utils"
  [ -n "${ISC_PASSWORD-}" ] || errore "impostare la password di SYSDBA in ISC_PASSWORD"
  if [ -n "$utente" ]; then
    # a plain name, as Firebird keeps it (upper case); never the administrator
    [[ "$utente" =~ ^[A-Za-z][A-Za-z0-9_]{0,30}$ ]] || errore "nome utente non valido: $utente"
    utente=${utente^^}
    [ "$utente" != SYSDBA ] || errore "l'utente dello studio non può essere SYSDBA"
    [ -n "${PASSWORD_UTENTE-}" ] || errore "impostare la password dell'utente $utente in PASSWORD_UTENTE"
  fi
  if vivo "$(leggi "$cartella/pid")" "$SERVER"; then
    errore "un server è già in esecuzione per $cartella"
  fi
  mkdir -p "$cartella"
  cartella=$(cd "$cartella" && pwd -P)
  rm -f "$cartella/porta" "$cartella/pid" "$cartella/sorvegliante.pid"
  prepara

  local esito tentativi=20 effimere
  [ -n "$porta" ] && tentativi=1
  # below the ports the kernel hands to outgoing connections: a client's
  # socket on the port would make the server (started again on its port by
  # a test) wait a minute for it, then give up
  read -r effimere _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || effimere=32768
  ((effimere > 21000)) || effimere=40000
  for ((i = 0; i < tentativi; i++)); do
    local p=$porta
    if [ -z "$p" ]; then
      p=$((20000 + RANDOM % (effimere - 20000)))
      porta_occupata "$p" && continue
    elif porta_occupata "$p"; then
      # the server itself would retry the port for a minute before giving up
      errore "porta $p già in uso"
    fi
    esito=0
    prova_porta "$p" || esito=$?
    [ "$esito" -eq 0 ] && break
    [ "$esito" -eq 1 ] || errore "il server non è partito (vedi $cartella/firebird.log)"
  done
  [ -f "$cartella/porta" ] || { [ -z "$porta" ] || errore "porta $porta già in uso"; errore "nessuna porta libera trovata"; }

  if [ -n "$legato" ]; then
    # the watcher needs no password
    setsid env -u ISC_PASSWORD -u PASSWORD_UTENTE bash "$SCRIPT" sorveglia "$cartella" "$legato" </dev/null >/dev/null 2>&1 &
    echo $! >"$cartella/sorvegliante.pid"
  fi
}

# Stops the server once the process it is tied to is gone.
sorveglia() {
  local legato=$1 pid fd
  # the sockets and pipes of the program that started the server (its
  # connections to this and other servers): held here they would outlive its
  # own closing of them until this server stops
  for fd in /proc/$$/fd/*; do
    fd=${fd##*/}
    if ((fd > 2)) && { [ -S "/proc/$$/fd/$fd" ] || [ -p "/proc/$$/fd/$fd" ]; }; then
      eval "exec $fd>&-"
    fi
  done
  while kill -0 "$legato" 2>/dev/null && { read -r pid <"$cartella/pid"; } 2>/dev/null && vivo "$pid" "$SERVER"; do
    sleep 0.2
  done
  SORVEGLIANTE=1 ferma
}

ferma() {
  local pid sorvegliante
  [ -d "$cartella" ] || return 0
  sorvegliante=$(leggi "$cartella/sorvegliante.pid")
  if [ -z "${SORVEGLIANTE-}" ] && vivo "$sorvegliante" sorveglia; then
    # its own process group: the loop and its sleep
    kill -- "-$sorvegliante" 2>/dev/null || true
  fi
  rm -f "$cartella/sorvegliante.pid"
  pid=$(leggi "$cartella/pid")
  if vivo "$pid" "$SERVER"; then
    # the server leads its own process group: whatever it started goes with it
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 200); do
      vivo "$pid" "$SERVER" || break
      sleep 0.05
    done
    if vivo "$pid" "$SERVER"; then
      kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
      for _ in $(seq 100); do
        vivo "$pid" "$SERVER" || break
        sleep 0.05
      done
    fi
    vivo "$pid" "$SERVER" && errore "il server $pid non si è fermato"
  fi
  # the pid file goes last: whoever sees it gone finds nothing else left
  rm -f "$cartella/porta"
  rm -f "$cartella/pid"
}

(($# >= 2)) || uso
indirizzo=127.0.0.1
comando=$1
cartella=$2
shift 2
case $comando in
  avvia) avvia "$@" ;;
  ferma) (($# == 0)) || uso; cartella=$(cd "$cartella" 2>/dev/null && pwd -P || echo "$cartella"); ferma ;;
  sorveglia) (($# == 1)) || uso; sorveglia "$1" ;;
  *) uso ;;
esac
