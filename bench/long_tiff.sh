#!/usr/bin/env bash
# Reads every page of long multi-page TIFF files: pages per second of talvenor-cli convert at
# 1,000 and 10,000 pages (each page a 4 x 4 RGB picture written to its own PNG).
#
#   bench/long_tiff.sh [PAGES...]      (default: 1000 10000)
#
# Environment: TALVENOR_CLI (default: build/bin/talvenor-cli of this checkout), BENCH_DIR
# (default /tmp/talvenor-bench-long-tiff). A hand-run tool, never run by ctest.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
cli=${TALVENOR_CLI:-$repo/build/bin/talvenor-cli}
dir=${BENCH_DIR:-/tmp/talvenor-bench-long-tiff}
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(1000 10000)
mkdir -p "$dir"

# An uncompressed little-endian TIFF of N pages, 4 x 4 RGB each, a different colour per page.
make_tiff() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
pages, path = int(sys.argv[1]), sys.argv[2]
w = h = 4
out = bytearray(b'II*\0' + struct.pack('<I', 8))
for p in range(pages):
    ifd = len(out)
    tags = 10
    pixels_at = ifd + 2 + tags * 12 + 4
    bps_at = pixels_at + w * h * 3
    nxt = 0 if p == pages - 1 else bps_at + 6
    entries = [(256, 3, 1, w), (257, 3, 1, h), (258, 3, 3, bps_at), (259, 3, 1, 1),
               (262, 3, 1, 2), (273, 4, 1, pixels_at), (277, 3, 1, 3), (278, 3, 1, h),
               (279, 4, 1, w * h * 3), (284, 3, 1, 1)]
    out += struct.pack('<H', tags)
    for tag, typ, count, value in entries:
        out += struct.pack('<HHI', tag, typ, count)
        out += struct.pack('<HH', value, 0) if typ == 3 and count == 1 else struct.pack('<I', value)
    out += struct.pack('<I', nxt)
    out += bytes([p % 256, (p * 7) % 256, 255 - p % 256]) * (w * h)
    out += struct.pack('<HHH', 8, 8, 8)
open(path, 'wb').write(out)
PY
}

printf '| pages | file size (KB) | seconds | pages per second |\n|---:|---:|---:|---:|\n'
for n in "${counts[@]}"; do
  src="$dir/long_$n.tif"
  [ -f "$src" ] || make_tiff "$n" "$src"
  rm -rf "$dir/out_$n"
  start=$(date +%s.%N)
  "$cli" convert --format png --jobs 1 --out "$dir/out_$n" "$src" >/dev/null
  end=$(date +%s.%N)
  written=$(find "$dir/out_$n" -name '*.png' | wc -l)
  [ "$written" -eq "$n" ] || { echo "only $written of $n pages written" >&2; exit 1; }
  python3 -c "import sys; n, s, e, kb = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]); \
print(f'| {n:,} | {kb:,} | {e - s:.1f} | {n / (e - s):.0f} |')" "$n" "$start" "$end" "$(( $(stat -c %s "$src") / 1024 ))"
done
