#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing: an up-to-date machine
# installs nothing and needs no network. `scripts/setup.sh --list` prints the packages instead.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config git clang-format-14
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-pdf-dev libqt6opengl6-dev libqscintilla2-qt6-dev
  qt6-translations-l10n
  libgl-dev libegl-dev libglu1-mesa-dev
  libpcre2-dev libicu-dev libcurl4-openssl-dev libssl-dev zlib1g-dev libjpeg-dev
  libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth dbus-daemon at-spi2-core python3 python3-gi gir1.2-atspi-2.0 python3-xlib
  poppler-utils
  cups-daemon cups-client
  python3-aiosmtpd openssl
)
if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
if [ "${VIEWER_SETUP_FUZZ:-0}" = 1 ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
