#!/usr/bin/env bash
# Appending pages to a one-document TIFF: pages per second of talvenor-cli convert --in-one-doc
# gathering N small pictures (8 x 8 PNG) into one multi-page TIFF, at 100 and 1,000 pages by
# default.
#
#   bench/tiff_document.sh [PAGES...]      (default: 100 1000)
#
# Environment: TALVENOR_CLI (default: build/bin/talvenor-cli of this checkout), BENCH_DIR
# (default /tmp/talvenor-bench-tiff-document). Needs ImageMagick (convert) and tiffinfo. A
# hand-run tool, never run by ctest.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
cli=${TALVENOR_CLI:-$repo/build/bin/talvenor-cli}
dir=${BENCH_DIR:-/tmp/talvenor-bench-tiff-document}
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(100 1000)
mkdir -p "$dir"
picture="$dir/picture.png"
[ -f "$picture" ] || convert -size 8x8 gradient:red-blue "$picture"

printf '| pages | seconds | pages per second |\n|---:|---:|---:|\n'
for n in "${counts[@]}"; do
  if [ ! -d "$dir/in_$n" ]; then
    mkdir -p "$dir/in_$n"
    for i in $(seq 1 "$n"); do cp "$picture" "$dir/in_$n/p$(printf %05d "$i").png"; done
  fi
  rm -rf "$dir/out_$n"
  start=$(date +%s.%N)
  "$cli" convert --format tif --in-one-doc doc --jobs 1 --out "$dir/out_$n" "$dir/in_$n" \
    >/dev/null 2>&1
  end=$(date +%s.%N)
  pages=$(tiffinfo "$dir/out_$n/doc.tif" 2>/dev/null | grep -c '=== TIFF directory')
  [ "$pages" -eq "$n" ] || { echo "$pages of $n pages in the document" >&2; exit 1; }
  python3 -c "import sys; n, s, e = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]); \
print(f'| {n:,} | {e - s:.1f} | {n / (e - s):.0f} |')" "$n" "$start" "$end"
done
