#!/usr/bin/env bash
# Installs the Debian packages Quendel needs that are missing. Quick when all
# are there; safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache lld
  clang-14 libclang-rt-14-dev
  libicu-dev libboost-locale-dev nlohmann-json3-dev libcli11-dev gettext
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev qt6-translations-l10n fonts-dejavu-core xvfb xauth
  libreoffice-calc libreoffice-dev python3 python3-xlrd
  dpkg-dev file lintian help2man appstream desktop-file-utils
  strace poppler-utils
  openbox xdotool x11-utils poppler-utils locales
)

# The first-hour test runs the program under these locales besides C.UTF-8.
LOCALES=(en_US.UTF-8 ru_RU.UTF-8)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Locales are generated once; "locale -a" lists them as en_US.utf8.
for l in "${LOCALES[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "${l%.UTF-8}.utf8"; then
    $SUDO sed -i "s/^# *\(${l} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${l} UTF-8" /etc/locale.gen || echo "${l} UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  fi
done
