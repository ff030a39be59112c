#!/usr/bin/env bash
# Pictures of every dialog in a typical state, taken on a virtual X server:
#   scripts/dialog_screenshots.sh [OUTPUT_FOLDER]     (default: build/screenshots/dialogs)
# The same program checks that no label or button is cut; it fails when one is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-$build/screenshots/dialogs}
BUILD_DIR=$build "$root/scripts/build.sh" --target ui_dialog_gallery_test >/dev/null
mkdir -p "$out"
TALVENOR_SHOTS_DIR=$out QT_QPA_PLATFORM=xcb xvfb-run -a "$build/bin/ui_dialog_gallery_test" >/dev/null
echo "dialog pictures in $out"
