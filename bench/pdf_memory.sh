#!/usr/bin/env bash
# Peak memory of a one-document PDF: talvenor-cli convert --in-one-doc of N photographs of
# 1600 x 1200 (noisy, so that Flate gains little), at 10 and 60 pages by default.
#
#   bench/pdf_memory.sh [PAGES...]      (default: 10 60)
#
# Environment: TALVENOR_CLI (default: build/bin/talvenor-cli of this checkout), BENCH_DIR
# (default /tmp/talvenor-bench-pdf-memory). Needs ImageMagick (convert) and pdfinfo. A hand-run
# tool, never run by ctest.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
cli=${TALVENOR_CLI:-$repo/build/bin/talvenor-cli}
dir=${BENCH_DIR:-/tmp/talvenor-bench-pdf-memory}
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(10 60)
mkdir -p "$dir"
photo="$dir/photo.jpg"
[ -f "$photo" ] || convert -size 1600x1200 gradient:red-blue -attenuate 0.3 +noise Gaussian "$photo"

printf '| pages | PDF size (MB) | seconds | peak RSS (MB) |\n|---:|---:|---:|---:|\n'
for n in "${counts[@]}"; do
  rm -rf "$dir/in_$n" "$dir/out_$n"
  mkdir -p "$dir/in_$n"
  for i in $(seq 1 "$n"); do cp "$photo" "$dir/in_$n/page$(printf %03d "$i").jpg"; done
  /usr/bin/time -o "$dir/time_$n" -f '%e %M' "$cli" convert --format pdf --in-one-doc doc \
    --jobs 1 --out "$dir/out_$n" "$dir/in_$n" >/dev/null 2>&1
  stats=$(tail -1 "$dir/time_$n")
  pages=$(pdfinfo "$dir/out_$n/doc.pdf" | awk '/^Pages:/ {print $2}')
  [ "$pages" -eq "$n" ] || { echo "$pages of $n pages in the document" >&2; exit 1; }
  read -r seconds kb <<<"$stats"
  printf '| %d | %d | %s | %d |\n' "$n" "$(($(stat -c %s "$dir/out_$n/doc.pdf") / 1048576))" \
    "$seconds" "$((kb / 1024))"
done
