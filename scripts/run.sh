#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program (arguments are passed on).
# Without a display the window opens on a virtual X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build "$root/scripts/build.sh"
bin="$build/bin"
if [ -x "$bin/talvenor" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a "$bin/talvenor" "$@"
  fi
  exec "$bin/talvenor" "$@"
fi
exec "$bin/talvenor-cli" "${@:---help}"
