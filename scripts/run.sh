#!/usr/bin/env bash
# Installs what is missing, builds the program (only it and what it needs: no tests, no benchmarks), and
# starts it. Arguments go to the program (for example --data-dir DIR or --host KEY=URL).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_TARGETS=shangque bash scripts/build.sh
if [ "$(id -u)" -eq 0 ]; then
  # the web engine refuses to start as root with its sandbox on
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "${BUILD_DIR:-build}/bin/shangque" "$@"
