#!/usr/bin/env bash
# Times talvenor-cli convert against ImageMagick, GraphicsMagick and libvips on the same jobs.
#
#   bench/run.sh [--runs N] [--only JOB] [--tool TEXT] [--markdown FILE]
#
# Environment: TALVENOR_CLI (default: build-assembly/bin/talvenor-cli of this checkout),
# BENCH_DIR (corpus and outputs, default /tmp/talvenor-bench), BENCH_RUNS (default 3).
#
# Jobs (the corpus comes from bench/make_corpus.sh):
#   web        40 x 12 MP JPEG -> fit 1024x768, JPEG quality 85
#   watermark  the same with a semi-transparent text watermark
#   mixed      30 mixed files (PNG+alpha, 3-page TIFF, animated GIF, BMP, TGA, WebP) -> PNG
#   big        10 x 24 MP JPEG -> fit 2048x2048, JPEG quality 90
#
# Each command runs N times on a cold output folder; the table shows the median wall time, the
# ratio tool/ours (above 1: we are faster) and the peak resident memory of the largest single
# process of the command (/usr/bin/time %M over the command's process tree). This is a hand-run
# tool: it is never run by ctest.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
BENCH_DIR=${BENCH_DIR:-/tmp/talvenor-bench}
RUNS=${BENCH_RUNS:-3}
ONLY=""
TOOL=""
MARKDOWN=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) RUNS=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    --tool) TOOL=$2; shift 2 ;;   # only the commands whose tool label contains TEXT
    --markdown) MARKDOWN=$2; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
CLI=${TALVENOR_CLI:-$repo/build-assembly/bin/talvenor-cli}
[[ -x $CLI ]] || { echo "run.sh: talvenor-cli not found at $CLI (set TALVENOR_CLI)" >&2; exit 1; }

# ---- tools ------------------------------------------------------------------------------------
need=()
command -v gm >/dev/null || need+=(graphicsmagick)
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
[[ -x /usr/bin/time ]] || need+=(time)
[[ -x /usr/bin/mogrify ]] || need+=(imagemagick)
command -v exiftool >/dev/null || need+=(libimage-exiftool-perl)
if [[ ${#need[@]} -gt 0 ]]; then
  echo "run.sh: installing ${need[*]}" >&2
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
IM_CONVERT=/usr/bin/convert   # ImageMagick's own, never a wrapper found earlier on PATH
IM_MOGRIFY=/usr/bin/mogrify

corpus=$BENCH_DIR/corpus
"$here/make_corpus.sh" "$corpus"
outroot=$BENCH_DIR/out
results=$BENCH_DIR/results.tsv
: >"$results"

WM_TEXT="(c) Talvenor bench"
# The same TrueType face for every tool that draws text (GraphicsMagick's default Type 1 font is
# not installed with it).
WM_FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
CORES=$(nproc)

# measure JOB TOOL COMMAND: runs COMMAND (a bash snippet; $OUT is a fresh output folder) RUNS
# times and appends "job tool median_s peak_kb outputs" to the results.
measure() {
  local job=$1 tool=$2 cmd=$3
  [[ -n $ONLY && $ONLY != "$job" ]] && return 0
  [[ -n $TOOL && $tool != *"$TOOL"* && $tool != talvenor-cli* ]] && return 0
  local times=() peak=0 r line t m count=0
  for ((r = 0; r < RUNS; r++)); do
    local OUT=$outroot/$job/$(echo "$tool" | tr -c 'A-Za-z0-9\n' '_')
    rm -rf "$OUT"; mkdir -p "$OUT"
    sync
    if ! OUT=$OUT /usr/bin/time -f "%e %M" -o "$BENCH_DIR/time.txt" \
        bash -c "$cmd" >"$BENCH_DIR/last.log" 2>&1; then
      echo "run.sh: $job / $tool failed (see $BENCH_DIR/last.log)" >&2
    fi
    line=$(tail -n 1 "$BENCH_DIR/time.txt")
    t=${line% *}; m=${line#* }
    times+=("$t")
    (( m > peak )) && peak=$m
    count=$(find "$OUT" -type f | wc -l)
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}')
  printf '%s\t%s\t%s\t%s\t%s\n' "$job" "$tool" "$median" "$peak" "$count" >>"$results"
  printf '  %-10s %-44s %8ss %8d KB %4d files\n' "$job" "$tool" "$median" "$peak" "$count" >&2
}

p12=$corpus/photos12
p24=$corpus/photos24
mix=$corpus/mixed
BENCH_HERE=$here
export p12 p24 mix CLI IM_CONVERT IM_MOGRIFY WM_TEXT WM_FONT BENCH_HERE

echo "run.sh: $RUNS run(s) per command, $CORES cores, talvenor-cli = $CLI" >&2

# ---- web export ---------------------------------------------------------------------------
measure web "talvenor-cli --jobs $CORES" \
  '"$CLI" convert --format jpg --resize 1024x768 --quality 85 --on-exists overwrite --out "$OUT" "$p12"/*.jpg'
measure web "talvenor-cli --jobs 1" \
  '"$CLI" convert --jobs 1 --format jpg --resize 1024x768 --quality 85 --on-exists overwrite --out "$OUT" "$p12"/*.jpg'
measure web "vipsthumbnail x2 processes" \
  'ls "$p12"/*.jpg | xargs -P2 -n20 vipsthumbnail --size 1024x768 -o "$OUT/%s.jpg[Q=85]"'
measure web "vipsthumbnail" \
  'vipsthumbnail --size 1024x768 -o "$OUT/%s.jpg[Q=85]" "$p12"/*.jpg'
measure web "vips thumbnail (per file)" \
  'for f in "$p12"/*.jpg; do vips thumbnail "$f" "$OUT/$(basename "$f")[Q=85]" 1024 --height 768; done'
measure web "mogrify" \
  '"$IM_MOGRIFY" -path "$OUT" -resize 1024x768 -quality 85 "$p12"/*.jpg'
measure web "mogrify -define jpeg:size" \
  '"$IM_MOGRIFY" -path "$OUT" -define jpeg:size=2048x1536 -resize 1024x768 -quality 85 "$p12"/*.jpg'
measure web "gm mogrify" \
  'cd "$p12" && gm mogrify -output-directory "$OUT" -resize 1024x768 -quality 85 *.jpg'

# ---- web export with a text watermark -----------------------------------------------------
measure watermark "talvenor-cli --jobs $CORES" \
  '"$CLI" convert --format jpg --resize 1024x768 --quality 85 --text "$WM_TEXT" --text-opacity 50 --on-exists overwrite --out "$OUT" "$p12"/*.jpg'
# talvenor-cli convert --text draws the text at the record's default scale (1 % of the picture,
# a few pixels): the job-file run draws it as large as the annotation of the other tools.
measure watermark "talvenor-cli run (job file, text 28 % wide)" \
  'python3 "$BENCH_HERE/watermark_job.py" "$OUT" "$WM_TEXT" "$p12"/*.jpg >"$OUT.json" && "$CLI" run "$OUT.json"'
measure watermark "convert -annotate (per file)" \
  'for f in "$p12"/*.jpg; do "$IM_CONVERT" "$f" -resize 1024x768 -gravity southeast -font "$WM_FONT" -fill "rgba(255,255,255,0.5)" -pointsize 28 -annotate +12+12 "$WM_TEXT" -quality 85 "$OUT/$(basename "$f")"; done'
measure watermark "convert -define jpeg:size -annotate" \
  'for f in "$p12"/*.jpg; do "$IM_CONVERT" -define jpeg:size=2048x1536 "$f" -resize 1024x768 -gravity southeast -font "$WM_FONT" -fill "rgba(255,255,255,0.5)" -pointsize 28 -annotate +12+12 "$WM_TEXT" -quality 85 "$OUT/$(basename "$f")"; done'
measure watermark "gm convert -draw text (per file)" \
  'for f in "$p12"/*.jpg; do gm convert "$f" -resize 1024x768 -gravity southeast -font "$WM_FONT" -fill "#ffffff80" -pointsize 28 -draw "text 12,12 \"$WM_TEXT\"" -quality 85 "$OUT/$(basename "$f")"; done'

# ---- mixed files to PNG -------------------------------------------------------------------
measure mixed "talvenor-cli --jobs $CORES" \
  '"$CLI" convert --format png --on-exists overwrite --out "$OUT" "$mix"/*'
measure mixed "mogrify -format png" \
  '"$IM_MOGRIFY" -path "$OUT" -format png "$mix"/*'
measure mixed "gm mogrify -format png" \
  'cd "$mix" && gm mogrify -output-directory "$OUT" -format png *'
measure mixed "vips copy (per file, first page)" \
  'for f in "$mix"/*; do b=$(basename "$f"); vips copy "$f" "$OUT/${b%.*}.png"; done'

# ---- 24 MP photographs --------------------------------------------------------------------
measure big "talvenor-cli --jobs $CORES" \
  '"$CLI" convert --format jpg --resize 2048x2048 --quality 90 --on-exists overwrite --out "$OUT" "$p24"/*.jpg'
measure big "talvenor-cli --jobs 1" \
  '"$CLI" convert --jobs 1 --format jpg --resize 2048x2048 --quality 90 --on-exists overwrite --out "$OUT" "$p24"/*.jpg'
measure big "vipsthumbnail" \
  'vipsthumbnail --size 2048x2048 -o "$OUT/%s.jpg[Q=90]" "$p24"/*.jpg'
measure big "vipsthumbnail x2 processes" \
  'ls "$p24"/*.jpg | xargs -P2 -n5 vipsthumbnail --size 2048x2048 -o "$OUT/%s.jpg[Q=90]"'
measure big "mogrify" \
  '"$IM_MOGRIFY" -path "$OUT" -resize 2048x2048 -quality 90 "$p24"/*.jpg'
measure big "mogrify -define jpeg:size" \
  '"$IM_MOGRIFY" -path "$OUT" -define jpeg:size=4096x4096 -resize 2048x2048 -quality 90 "$p24"/*.jpg'
measure big "gm mogrify" \
  'cd "$p24" && gm mogrify -output-directory "$OUT" -resize 2048x2048 -quality 90 *.jpg'

# ---- table --------------------------------------------------------------------------------
table() {
  awk -F'\t' '
    { job[NR]=$1; tool[NR]=$2; t[NR]=$3; mem[NR]=$4; n[NR]=$5
      if ($2 ~ /^talvenor-cli --jobs/ && !(($1) in ours)) ours[$1]=$3 }
    END {
      print "| job | tool | median (s) | tool / ours | peak RSS (MB) | files |"
      print "|---|---|---:|---:|---:|---:|"
      for (i = 1; i <= NR; i++) {
        r = (ours[job[i]] > 0) ? sprintf("%.2f", t[i] / ours[job[i]]) : "-"
        printf "| %s | %s | %.2f | %s | %.0f | %d |\n", job[i], tool[i], t[i], r, mem[i] / 1024, n[i]
      }
    }' "$results"
}
echo
table
if [[ -n $MARKDOWN ]]; then
  {
    echo "Run on $(date -u +%Y-%m-%d), $CORES cores, $RUNS run(s) per command, median wall time."
    echo
    table
  } >"$MARKDOWN"
fi
