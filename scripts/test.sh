#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test and checks the formatting of the
# sources (scripts/check-format.sh); fails when a test fails or a source is not formatted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build "$root/scripts/build.sh"
format=0
"$root/scripts/check-format.sh" || format=$?
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
exit "$format"
