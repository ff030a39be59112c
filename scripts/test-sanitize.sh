#!/usr/bin/env bash
# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder
# (build-sanitize). Any finding fails the run, also one in a program a test starts and whose
# exit status the test does not look at: every report is written under
# build-sanitize/sanitizer-reports and printed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-sanitize}
reports=$build/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# Leaks inside the system libraries' one-time set-up (fontconfig, GLib type registrations,
# ImageMagick's and libvips' caches) are theirs to keep; our own code has no suppression.
export ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=1:abort_on_error=0:strict_string_checks=1:check_initialization_order=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
status=0
BUILD_DIR=$build CMAKE_ARGS="-DTALVENOR_SANITIZE=ON" "$root/scripts/test.sh" "$@" || status=$?
if compgen -G "$reports/*" >/dev/null; then
  for report in "$reports"/*; do
    echo "==== $report" >&2
    cat "$report" >&2
  done
  echo "test-sanitize: sanitizer reports above" >&2
  exit 1
fi
exit "$status"
