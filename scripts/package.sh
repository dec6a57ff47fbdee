#!/usr/bin/env bash
# Installs what is missing, builds the program, the command-line tool and their manual page and completion,
# and makes the Debian package build/shangque_<version>_amd64.deb (or in $BUILD_DIR) with CPack.
# Install it with: sudo apt install ./build/shangque_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_TARGETS="shangque shangque-cli cli_docs" bash scripts/build.sh
cd "${BUILD_DIR:-build}"
cpack -G DEB
ls -1 "$PWD"/shangque_*_amd64.deb
