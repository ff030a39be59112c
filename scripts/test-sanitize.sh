#!/usr/bin/env bash
# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder
# (build-sanitize). Any finding fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Leaks inside the system libraries (fontconfig, GLib type registrations, ImageMagick's and
# libvips' caches) are theirs to keep; our own code has no suppression.
export ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=1:abort_on_error=0:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
BUILD_DIR="${BUILD_DIR:-$root/build-sanitize}" CMAKE_ARGS="-DTALVENOR_SANITIZE=ON" \
  "$root/scripts/test.sh" "$@"
