#!/usr/bin/env bash
# Installs everything the project needs on a Debian 12 machine: system packages through apt and
# the charting library through npm. Idempotent: when everything is present it only checks.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-webengine-dev qt6-multimedia-dev
  qtkeychain-qt6-dev libgl-dev
  libcurl4-openssl-dev libpcre2-dev nlohmann-json3-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev
  fonts-wqy-microhei xvfb xauth dbus gnome-keyring
  desktop-file-utils

)
# npm comes with some Node.js builds; Debian's own packages only when none is there.
command -v npm >/dev/null 2>&1 || APT_PACKAGES+=(nodejs npm)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Charting library: exact versions from package.json + package-lock.json.
if [ -f package.json ]; then
  if [ ! -f node_modules/echarts/dist/echarts.min.js ]; then
    echo "setup: installing npm packages"
    npm ci --no-audit --no-fund --loglevel=error >/dev/null
  fi
fi
echo "setup: all dependencies present"
