#!/usr/bin/env bash
# Screenshots of the main window (light and dark skin), mini mode and every dialog, made under a
# virtual X server into docs/screenshots (or the folder given as the first argument).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-$root/docs/screenshots}
BUILD_DIR=$build "$root/scripts/build.sh" --target ui_screenshots_test talvenor >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$build/bin"
TALVENOR_SCREENSHOT_DIR=$out QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1400x900x24 -dpi 96" ./ui_screenshots_test -silent
echo "screenshots in $out:"
ls "$out"
