#!/usr/bin/env bash
# Builds the fixed benchmark corpus in $1 (default: $BENCH_DIR/corpus):
#   photos12/  forty 4000x3000 JPEG photographs with EXIF (12 megapixels)
#   photos24/  ten 6000x4000 JPEG photographs with EXIF (24 megapixels)
#   mixed/     thirty mixed files: PNG with alpha, 3-page TIFF, animated GIF, BMP, TGA, WebP (5 each)
#
# The pictures are synthetic but photo-like to a codec: smooth Perlin colour fields (no two alike,
# each seeded by its number) with a little Gaussian grain, so that JPEG sizes and decode costs are
# close to those of real camera files. The corpus is deterministic: the same seeds give the same
# pixels, so runs on different days time the same work. A finished corpus is reused (marker file).
set -euo pipefail

out=${1:-${BENCH_DIR:-/tmp/talvenor-bench}/corpus}
marker=$out/.complete-v1
if [[ -e $marker ]]; then
  echo "corpus: reusing $out" >&2
  exit 0
fi

for tool in vips exiftool; do
  command -v "$tool" >/dev/null || { echo "corpus: $tool is missing" >&2; exit 1; }
done
IM_CONVERT=/usr/bin/convert
[[ -x $IM_CONVERT ]] || { echo "corpus: ImageMagick convert is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/photos12" "$out/photos24" "$out/mixed"

# photo W H SEED OUT.jpg MODEL: a photo-like JPEG (quality 92) with camera EXIF.
photo() {
  local w=$1 h=$2 seed=$3 dst=$4 model=$5
  local s
  for s in 0 1 2; do
    vips perlin "$work/p$s.v" "$w" "$h" --cell-size $((200 + (seed % 5) * 60)) \
      --seed $((seed * 3 + s)) --uchar
  done
  vips bandjoin "$work/p0.v $work/p1.v $work/p2.v" "$work/rgb.v"
  vips gaussnoise "$work/n.v" "$w" "$h" --sigma 7 --mean 0 --seed "$seed"
  vips add "$work/rgb.v" "$work/n.v" "$work/sum.v"
  vips cast "$work/sum.v" "$work/out.v" uchar
  vips copy "$work/out.v" "$dst[Q=92]"
  local day=$(( (seed % 28) + 1 ))
  exiftool -q -overwrite_original \
    -Make="Orvanth" -Model="$model" -Software="bench corpus" \
    -DateTimeOriginal="2023:06:$(printf %02d $day) 10:$(printf %02d $((seed % 60))):00" \
    -ExposureTime="1/$((125 * (1 + seed % 4)))" -FNumber="$(( 2 + seed % 6 )).8" \
    -FocalLength="$(( 24 + seed % 50 ))" -ISO=$(( 100 * (1 + seed % 8) )) \
    -Orientation#=1 -XResolution=300 -YResolution=300 -ResolutionUnit=inches \
    "$dst"
  rm -f "$work"/*.v
}

echo "corpus: 40 photographs of 12 megapixels" >&2
for i in $(seq 1 40); do
  photo 4000 3000 "$i" "$out/photos12/IMG_$(printf %04d "$i").jpg" "Bench 12"
done
echo "corpus: 10 photographs of 24 megapixels" >&2
for i in $(seq 1 10); do
  photo 6000 4000 $((100 + i)) "$out/photos24/DSC_$(printf %04d "$i").jpg" "Bench 24"
done

echo "corpus: 30 mixed files" >&2
for i in $(seq 1 5); do
  n=$(printf %02d "$i")
  photo 1600 1200 $((200 + i)) "$work/base.jpg" "Bench mixed"
  # PNG with a soft-edged alpha channel (a radial fade).
  $IM_CONVERT "$work/base.jpg" \( -size 1600x1200 radial-gradient:white-black \) \
    -alpha off -compose copy_opacity -composite "$out/mixed/alpha_$n.png"
  # Three-page TIFF: the picture, its negative, its grey version.
  $IM_CONVERT "$work/base.jpg" \( "$work/base.jpg" -negate \) \( "$work/base.jpg" -colorspace gray \) \
    -compress lzw "$out/mixed/pages_$n.tif"
  # Animated GIF of four 640x480 frames.
  $IM_CONVERT -delay 20 \
    \( "$work/base.jpg" -resize 640x480 \) \( "$work/base.jpg" -resize 640x480 -roll +80+0 \) \
    \( "$work/base.jpg" -resize 640x480 -roll +160+0 \) \( "$work/base.jpg" -resize 640x480 -roll +240+0 \) \
    -loop 0 "$out/mixed/anim_$n.gif"
  $IM_CONVERT "$work/base.jpg" "BMP3:$out/mixed/plain_$n.bmp"
  $IM_CONVERT "$work/base.jpg" -compress rle "$out/mixed/targa_$n.tga"
  vips copy "$work/base.jpg" "$out/mixed/web_$n.webp[Q=85]"
  rm -f "$work/base.jpg"
done

touch "$marker"
echo "corpus: ready in $out" >&2
