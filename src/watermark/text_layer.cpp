/*
 * Lays out lines of text from a 1000-pixel reference font scaled to the layer's em size, and
 * renders the outlines into FBmp and a 200-pixel-wide silhouette into FShadowBmp. Each text setter
 * stores its value and calls UpdateTextBitmap, which measures with MeasureText, draws the path
 * built by textPath, reduces the result to the thumb limit, and then renews the shadow and the
 * base class's ratio. Shadow setters call the base class first and then UpdateTextShadow, which
 * measures again and reuses FLayoutWidth so the silhouette's lines align as in the main bitmap.
 */
#include "text_layer.h"

#include <algorithm>
#include <cmath>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "text_shadow_proc.h"
#include "utility.h"

namespace talvenor {

namespace {

// Outlines and metrics come from one large reference size, scaled to the wanted em size, so
// that the layout does not depend on hinting or on the dots per inch of a screen.
constexpr int kReferencePixels = 1000;

int roundI(double v) { return static_cast<int>(RoundHalfEven(static_cast<long double>(v))); }

QFont referenceFont(const QFont& font) {
  QFont f = font;
  f.setPixelSize(kReferencePixels);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferOutline);
  return f;
}

// TColor keeps red in the low byte, so the bytes are read in the reverse order of 0xAARRGGBB. The
// result is opaque.
QColor fromTColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

TPBTextLayer::TPBTextLayer()
    : FFont(MakeFont(QStringLiteral("Arial"), 0)),
      FPen(QColor::fromRgba(0xFFFFFFFF), 1),
      FBrush(QColor::fromRgba(0xFF000000)) {
  FFont.setPixelSize(72);
  FPen.setJoinStyle(Qt::RoundJoin);
}

QFont TPBTextLayer::MakeFont(const QString& family, TGPFontStyle style) {
  QFont f(family);
  f.setBold(style & FontStyleBold);
  f.setItalic(style & FontStyleItalic);
  f.setUnderline(style & FontStyleUnderline);
  f.setStrikeOut(style & FontStyleStrikeout);
  return f;
}

bool TPBTextLayer::FamilyAvailable(const QString& family) {
  if (family.trimmed().isEmpty()) return false;
  if (QFontDatabase::hasFamily(family)) return true;
  // A name the font configuration substitutes resolves to something else than the fallback of
  // a name nobody has.
  const QString resolved = QFontInfo(QFont(family)).family();
  // If the given name resolves to the same family as a name that cannot exist, both fell back and
  // the family counts as missing.
  const QString fallback = QFontInfo(QFont(QStringLiteral("talvenor-no-such-family"))).family();
  return resolved != fallback;
}

int TPBTextLayer::FontSizeFor(float height, int lines) {
  if (lines < 1) return 0;
  // For example, a 300-pixel layer with 2 lines gives 150, and 30 pixels over 2 lines gives 15,
  // which is raised to 24. With no lines the result is 0, and SetFont then keeps the font's own
  // size.
  const auto size = RoundHalfEven(static_cast<long double>(height) / lines);
  return static_cast<int>(std::clamp<std::int64_t>(size, 24, 256));
}

float TPBTextLayer::EmPixels() const {
  if (FFont.pixelSize() > 0) return static_cast<float>(FFont.pixelSize());
  return static_cast<float>(FFont.pointSizeF() * 96.0 / 72.0);
}

// ---- Measuring and layout ---------------------------------------------------------------------

TPBTextLayer::TextMetrics TPBTextLayer::MeasureText() {
  TextMetrics m;
  const QFont ref = referenceFont(FFont);
  const QFontMetricsF fm(ref);
  const float L = std::abs(EmPixels());
  const float scale = L / kReferencePixels;
  m.LinePitch = L;
  // The advance of one character, measured at the reference size and scaled. k, the pen width and
  // the edge height all derive from it: with CharAdvance 40 and PenThickness 50, k is 16, PenWidth
  // 8 and EdgeHeight 6.4.
  m.CharAdvance = static_cast<float>(
      (fm.horizontalAdvance(QStringLiteral("aa")) - fm.horizontalAdvance(QStringLiteral("a"))) *
      scale);
  const float k = 0.4f * m.CharAdvance;
  m.PenWidth = k * FPenThickness / 100;
  FPen.setWidthF(m.PenWidth);
  FEdgeHeight = 0.4f * k;
  m.EdgeHeight = FEdgeHeight;
  // Each line box holds the advance of its text (trailing spaces included) with room on both
  // sides for overhanging glyphs and the outer half of the edge, and the font's ascent and
  // descent with room for the edge.
  const float edge = FEdgeEnable ? m.PenWidth : 0;
  const float padX = L / 12 + edge / 2;
  const float boxHeight = static_cast<float>((fm.ascent() + fm.descent()) * scale) + edge;
  float hmax = 0;
  for (const QString& line : FText) {
    // Empty lines get zero width but still count in n below, so they add vertical space.
    if (line.isEmpty()) {
      m.LineWidths.push_back(0);
      continue;
    }
    const float w = static_cast<float>(fm.horizontalAdvance(line) * scale) + 2 * padX;
    m.LineWidths.push_back(w);
    m.Width = std::max(m.Width, w);
    hmax = std::max(hmax, boxHeight);
  }
  const auto n = static_cast<float>(FText.size());
  // Every non-empty line has the same box height, so hmax is either boxHeight or 0. With boxHeight
  // 90, L 72, EdgeHeight 6.4 and 3 lines, the height is 90 + 144 + 19.2 = 253.2.
  m.Height = m.Width > 0 ? hmax + (n - 1) * L + n * FEdgeHeight : 0;
  return m;
}

QPainterPath TPBTextLayer::textPath(const TextMetrics& m, float bitmapWidth) const {
  const QFont ref = referenceFont(FFont);
  const QFontMetricsF fm(ref);
  const float scale = m.LinePitch / kReferencePixels;
  const float edge = FEdgeEnable ? m.PenWidth : 0;
  const float padX = m.LinePitch / 12 + edge / 2;
  QPainterPath path;  // alternate (odd-even) fill while it is built
  for (int d = 0; d < FText.size(); ++d) {
    const QString& line = FText[d];
    if (line.isEmpty()) continue;
    const float lineWidth = m.LineWidths[d];
    float x = 0;
    if (FAlign == saCenter) x = (bitmapWidth - lineWidth) / 2;
    if (FAlign == saRight) x = bitmapWidth - lineWidth;
    // Each line sits one em below the last plus one EdgeHeight, and the first already starts one
    // EdgeHeight down, matching the n * EdgeHeight in the measured height.
    const float y = d * m.LinePitch + (d + 1) * m.EdgeHeight;
    QPainterPath glyphs;
    // Glyphs are laid out at the reference size with the baseline at the ascent, then scaled by L
    // / 1000 and shifted by the padding and half the edge, so the outer half of the stroke stays
    // inside the box.
    glyphs.addText(QPointF(0, fm.ascent()), ref, line);
    QTransform place;
    place.translate(x + padX, y + edge / 2);
    place.scale(scale, scale);
    path.addPath(place.map(glyphs));
  }
  return path;
}

// ---- Bitmaps ----------------------------------------------------------------------------------

void TPBTextLayer::UpdateTextBitmap() {
  FBmp = QImage();
  const TextMetrics m = MeasureText();
  if (!(m.Width > 0) || !(m.Height > 0)) return;
  const int bw = std::max(1, roundI(m.Width));
  const int bh = std::max(1, roundI(m.Height));
  QImage bmp(bw, bh, QImage::Format_ARGB32_Premultiplied);
  bmp.fill(Qt::transparent);
  {
    QPainter p(&bmp);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath path = textPath(m, static_cast<float>(bw));
    if (FEdgeEnable && m.PenWidth > 0) p.strokePath(path, FPen);
    // Winding fill makes overlapping contours solid where the odd-even rule of the built path
    // would leave holes.
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path, FBrush);  // over the stroke: only the outer half of the edge stays
  }
  // The reduction starts once either side reaches the thumb limit. For example, with a layer 900
  // high and FitInside giving th 400, th becomes 450 and tw follows bw / bh.
  if (!(bw < FThumbWidth && bh < FThumbHeight)) {
    int tw = bw, th = bh;
    FitInside(bw, bh, FThumbWidth, FThumbHeight, tw, th);
    // Never keep the text below half its displayed height; the width follows the text's own
    // proportions so that a changed text is not distorted.
    if (2.0f * th < Height()) {
      th = roundI(Height() / 2);
      tw = std::max(1, roundI(static_cast<double>(th) * bw / bh));
    }
    bmp = ScaledHighQuality(bmp, tw, th);
  }
  FBmp = bmp;
  // The full-size width is kept for UpdateTextShadow, which lays out again at full size and must
  // align the lines within the same width.
  FLayoutWidth = static_cast<float>(bw);
  // The shadow is rebuilt before SetRatio. The ratio comes from the possibly reduced bitmap, so it
  // reflects that bitmap's rounded size.
  UpdateTextShadow();
  SetRatio(static_cast<float>(FBmp.width()) / FBmp.height());
}

void TPBTextLayer::UpdateTextShadow() {
  if (!FShadowEnable || FBmp.isNull()) return;
  FShadowBmp = QImage();
  const TextMetrics m = MeasureText();
  if (!(m.Width > 0) || !(m.Height > 0)) return;
  // The silhouette is always 200 pixels wide: text 800 wide and 300 high gives s = 4 and a 200 x
  // 75 image, and the pen width is divided by s as well.
  const float s = m.Width / 200;
  const int sh = std::max(1, roundI(m.Height / s));
  // The silhouette's coverage, then the shadow colour with that coverage as alpha.
  QImage coverage(200, sh, QImage::Format_ARGB32_Premultiplied);
  coverage.fill(Qt::transparent);
  {
    QPainter p(&coverage);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath path =
        QTransform::fromScale(1 / s, 1 / s)
            .map(
                textPath(m, FLayoutWidth > 0 ? FLayoutWidth : static_cast<float>(roundI(m.Width))));
    QPen pen(Qt::white, m.PenWidth / s);
    pen.setJoinStyle(Qt::RoundJoin);
    if (FEdgeEnable && m.PenWidth > 0) p.strokePath(path, pen);
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path, Qt::white);
  }
  // White coverage in a premultiplied image has an alpha equal to that coverage, which becomes the
  // alpha of a straight pixel in the shadow colour.
  const QRgb colour = fromTColor(FShadowColor).rgb() & 0x00FFFFFFu;
  QImage shadow(coverage.size(), QImage::Format_ARGB32);
  for (int y = 0; y < sh; ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
    QRgb* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
    for (int x = 0; x < 200; ++x) out[x] = colour | (static_cast<QRgb>(qAlpha(in[x])) << 24);
  }
  TPBTextShadowPRoc::ShadowPRoc(shadow, FShadowBlur, 0xFF000000u | colour, 1);
  FShadowBmp = shadow;
  // A tiled layer's tile bitmaps are rebuilt from the new shadow bitmap before the shadow offset
  // is renewed.
  if (FWrapMode == wmTile) UpdateUnitImage();
  UpdateShadowPosition();
}

// ---- Settings ---------------------------------------------------------------------------------

void TPBTextLayer::UpdateShadowInfo(const TShadowInfo* shadow) {
  TPBLayer::UpdateShadowInfo(shadow);
  UpdateTextShadow();
}

void TPBTextLayer::SetShadowBlur(long double value) {
  TPBLayer::SetShadowBlur(value);
  UpdateTextShadow();
}

void TPBTextLayer::SetShadowColor(TColor value) {
  TPBLayer::SetShadowColor(value);
  UpdateTextShadow();
}

void TPBTextLayer::UpdateTextInfo(const TTextInfo& info) {
  if (info.Text.isEmpty()) return;
  if (info.IsPre) {
    FText = info.Text;
  } else if (info.Count >= 0 && static_cast<std::size_t>(info.Count) < info.WarterMarkList.size()) {
    FText = info.WarterMarkList[static_cast<std::size_t>(info.Count)];
  } else {
    // No resolved lines for this source: show the text as typed rather than read past the list.
    FText = info.Text;
  }
  // An unavailable family keeps the previous font and its size. An available one is reset to 72
  // pixels, not sized by FontSizeFor.
  if (FamilyAvailable(info.FontName)) {
    QFont f = MakeFont(info.FontName, info.FontStyle);
    f.setPixelSize(72);
    FFont = f;
  }
  FBrush = QColor::fromRgba(info.FontColor);
  FEdgeEnable = info.EdgeEnable;
  FPenThickness = info.EdgeThickness;
  FPen.setColor(QColor::fromRgba(info.EdgeColor));
  FAlign = info.FontAlign;
  UpdateTextBitmap();
}

void TPBTextLayer::SetText(const QStringList& text) {
  FText = text;
  SetFont(FFont);
}

void TPBTextLayer::SetFont(const QFont& font) {
  QFont f = font;
  const int size = FontSizeFor(Height(), static_cast<int>(FText.size()));
  if (size > 0) f.setPointSize(size);
  FFont = f;
  UpdateTextBitmap();
}

void TPBTextLayer::SetPenColor(std::uint32_t color) {
  FPen.setColor(QColor::fromRgba(color));
  UpdateTextBitmap();
}

void TPBTextLayer::SetPenThickness(float value) {
  FPenThickness = value;
  UpdateTextBitmap();
}

void TPBTextLayer::SetEdgeEnable(bool value) {
  FEdgeEnable = value;
  UpdateTextBitmap();
}

void TPBTextLayer::SetBrush(std::uint32_t color) {
  FBrush = QColor::fromRgba(color);
  UpdateTextBitmap();
}

void TPBTextLayer::SetStringAlgin(TStringAlign value) {
  FAlign = value;
  UpdateTextBitmap();
}

}  // namespace talvenor
