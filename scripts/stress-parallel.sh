#!/usr/bin/env bash
# The parallel runner under load: `talvenor-cli convert --jobs 2` over FILES small generated
# pictures (default 200), RUNS times (default 20), each run into a fresh folder. Every run must
# convert every file, and no run may print a sanitizer report. Meant for the sanitizer build
# (the sanitizer pass runs it as a test); use-after-return checks are switched on here, where a
# worker's finished frame is most likely to be touched again.
#
# usage: stress-parallel.sh TALVENOR_CLI [RUNS] [FILES]
set -euo pipefail
cli=${1:?usage: stress-parallel.sh TALVENOR_CLI [RUNS] [FILES]}
runs=${2:-20}
files=${3:-200}
[[ -x $cli ]] || { echo "stress-parallel: $cli is not a program" >&2; exit 2; }
IM_CONVERT=/usr/bin/convert
[[ -x $IM_CONVERT ]] || { echo "stress-parallel: ImageMagick convert is missing" >&2; exit 2; }

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_stack_use_after_return=1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"

# A few small pictures of different kinds and sizes (so that the workers finish at different
# moments), copied under FILES names.
"$IM_CONVERT" -size 64x48 gradient:red-blue "$work/base0.png"
"$IM_CONVERT" -size 40x90 plasma:fractal -seed 7 "$work/base1.jpg"
"$IM_CONVERT" -size 120x30 xc:none -fill '#30a0ff80' -draw 'circle 60,15 70,25' "$work/base2.png"
"$IM_CONVERT" -size 33x33 pattern:checkerboard "$work/base3.gif"
"$IM_CONVERT" -size 17x71 gradient:yellow-green "$work/base4.bmp"
bases=("$work"/base*)
for ((i = 0; i < files; ++i)); do
  base=${bases[i % ${#bases[@]}]}
  cp "$base" "$work/in/src$i.${base##*.}"
done

for ((run = 1; run <= runs; ++run)); do
  out=$work/out$run
  status=0
  "$cli" convert --jobs 2 --format png --resize 50% --text '{Original_Name}' --out "$out" \
    "$work/in" >"$work/log" 2>&1 || status=$?
  written=$(find "$out" -type f | wc -l)
  if ((status != 0)) || ((written != files)) || grep -q 'Sanitizer\|runtime error:' "$work/log"; then
    echo "stress-parallel: run $run of $runs: exit $status, $written of $files written" >&2
    cat "$work/log" >&2
    exit 1
  fi
  rm -rf "$out"
done
echo "stress-parallel: $runs runs of $files files, clean"
