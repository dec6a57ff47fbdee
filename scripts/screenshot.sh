#!/usr/bin/env bash
# Makes the README's picture of the main window, docs/main-window.png, with the program's own screenshot
# test (tests/app/ReadmeScreenshotTest.cpp): the keyword rank page after a lookup against the simulator,
# drawn on Qt's offscreen platform (set QT_QPA_PLATFORM=xcb and DISPLAY to draw it on an Xvfb screen).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TARGETS=app_tests bash scripts/build.sh
mkdir -p docs
SHANGQUE_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "${BUILD_DIR:-build}/tests/app/app_tests" --gtest_filter='ReadmeScreenshotTest.*'
ls -l docs/main-window.png
