# Shared set-up of ./run.sh and ./test.sh: installs the Debian packages that are
# missing (only then: one apt-get update, one apt-get install), configures and
# builds into build/. Sourced, not run.

CALVENOR_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
  libsqlite3-dev libpq-dev libxlsxwriter-dev libsodium-dev libgtest-dev libbenchmark-dev
  libzip-dev zlib1g-dev
  postgresql xvfb xauth poppler-utils fonts-dejavu-core python3-openpyxl
)

calvenor_install_missing() {
  local missing=()
  local p
  for p in "${CALVENOR_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installation des paquets manquants : ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

calvenor_build() {
  local root="$1"
  local type="${CALVENOR_BUILD_TYPE:-RelWithDebInfo}"
  if [ ! -f "$root/build/build.ninja" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE="$type"
  fi
  cmake --build "$root/build" -j "$(nproc)"
}
