#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest, on SQLite
# and on a throwaway PostgreSQL server started here and stopped at the end.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
. "$ROOT/scripts/setup.sh"
calvenor_install_missing
calvenor_build "$ROOT"

# Throwaway PostgreSQL server on a local socket (no TCP), stopped on exit.
PG_BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
PG_DIR=""
stop_pg() {
  if [ -n "$PG_DIR" ] && [ -f "$PG_DIR/data/postmaster.pid" ]; then
    runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  [ -n "$PG_DIR" ] && rm -rf "$PG_DIR"
}
trap stop_pg EXIT
if [ -n "$PG_BIN" ] && [ "$(id -u)" -eq 0 ] && [ -z "${CALVENOR_NO_PG:-}" ]; then
  PG_DIR="$(mktemp -d /tmp/calvenor-pg.XXXXXX)"
  chown postgres:postgres "$PG_DIR"; chmod 700 "$PG_DIR"
  PG_PORT=$(( 55000 + RANDOM % 5000 ))
  runuser -u postgres -- "$PG_BIN/initdb" -D "$PG_DIR/data" -U calvenor --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
    -o "-k $PG_DIR -p $PG_PORT -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null
  export CALVENOR_TEST_PG="postgresql://calvenor@/postgres?host=$PG_DIR&port=$PG_PORT"
  echo "Serveur PostgreSQL de test : $PG_DIR (port $PG_PORT)"
else
  echo "PostgreSQL non disponible : tests sur SQLite seulement"
fi

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/calvenor-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$ROOT/build"
ctest --output-on-failure -j "$(nproc)" "$@"
