#!/usr/bin/env bash
# Installs what is missing, builds, and starts Calvenor on its embedded database.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
. "$ROOT/scripts/setup.sh"
calvenor_install_missing
calvenor_build "$ROOT"

# On the first start, offer a demonstration school instead of an empty database.
DB="$("$ROOT/build/calvenor-cli" where 2>/dev/null | sed -n 's/.*"database":"\([^"]*\)".*/\1/p')"
if [ -n "$DB" ] && [ ! -e "$DB" ] && [ -t 0 ]; then
  read -r -p "Créer une base de démonstration ? [o/N] " answer
  case "$answer" in
    o|O|oui|Oui|OUI) mkdir -p "$(dirname "$DB")" && "$ROOT/build/calvenor-cli" --db "$DB" demo ;;
  esac
fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/calvenor-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
exec "$ROOT/build/calvenor" "$@"
