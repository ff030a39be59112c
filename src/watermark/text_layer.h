// A watermark layer whose content is one or more lines of text.
//
// The lines are laid out one under the other (aligned left, centre or right), turned into
// outlines, optionally stroked with an edge pen and filled with a solid colour. The text bitmap is
// rendered at a bounded resolution (fonts of 24-256 points, the thumb-size limit) and stretched to
// the layer's rectangle when drawn. The shadow is a separate silhouette always 200 pixels wide,
// blurred by TPBTextShadowPRoc, so that a blur value looks the same at every output size.
//
// Units: font sizes in points at 96 dots per inch (the default font is 72 pixels); edge
// thickness in percent of a character width; colours 0xAARRGGBB except the shadow colour, a
// TColor (0x00BBGGRR). A font family that is not installed leaves the previous font in place;
// text that measures empty leaves the layer without a bitmap (it then draws nothing).
#pragma once

#include <vector>

#include <QColor>
#include <QFont>
#include <QPen>
#include <QStringList>

#include "layer.h"

class QPainterPath;

namespace talvenor {

class TPBTextLayer : public TPBLayer {
 public:
  TPBTextLayer();

  // The geometry of the laid-out text block in pixels (before any thumb reduction).
  struct TextMetrics {
    float Width = 0;                // the widest line box
    float Height = 0;               // Hmax + (lines - 1) * LinePitch + lines * EdgeHeight
    float LinePitch = 0;            // L, the em size in pixels
    float CharAdvance = 0;          // k / 0.4: the advance of one character ("aa" minus "a")
    float EdgeHeight = 0;           // 0.4 * k
    float PenWidth = 0;             // k * PenThickness / 100
    std::vector<float> LineWidths;  // box width per line (0 for an empty line)
  };

  void Init() override {}
  void UpdateShadowInfo(const TShadowInfo* shadow) override;
  void SetShadowBlur(long double value) override;
  void SetShadowColor(TColor value) override;

  // Takes lines, font, colours, edge and alignment from a watermark setting and rebuilds; an
  // empty Text changes nothing.
  void UpdateTextInfo(const TTextInfo& info);
  void SetText(const QStringList& text);
  // Takes the family and style of `font`; its size follows the layer (see FontSizeFor).
  void SetFont(const QFont& font);
  void SetPenColor(std::uint32_t color);
  void SetPenThickness(float value);
  void SetEdgeEnable(bool value);
  void SetBrush(std::uint32_t color);
  void SetStringAlgin(TStringAlign value);
  void UpdateTextBitmap();
  void UpdateTextShadow();
  // Measures the text with the current font; also sets the edge pen width and FEdgeHeight.
  TextMetrics MeasureText();

  // The font size in points for a layer `height` pixels high showing `lines` lines:
  // round(height / lines) clamped to 24..256.
  static int FontSizeFor(float height, int lines);
  // True when `family` names an installed family or one that the font configuration maps to an
  // installed family (e.g. "Arial" to a metric-compatible one).
  static bool FamilyAvailable(const QString& family);
  // A font of `family` with the style bits of TGPFontStyle.
  static QFont MakeFont(const QString& family, TGPFontStyle style);

  TStringAlign StringAlign() const { return FAlign; }
  const QStringList& Text() const { return FText; }
  const QFont& Font() const { return FFont; }
  QColor BrushColor() const { return FBrush; }
  QColor PenColor() const { return FPen.color(); }
  float PenThickness() const { return FPenThickness; }
  bool EdgeEnable() const { return FEdgeEnable; }
  float EdgeHeight() const { return FEdgeHeight; }
  // The em size of the current font in pixels at 96 dots per inch.
  float EmPixels() const;

 private:
  // The outlines of all lines at full size, laid out in a bitmap `bitmapWidth` wide.
  QPainterPath textPath(const TextMetrics& m, float bitmapWidth) const;

  float FEdgeHeight = 0;
  bool FEdgeEnable = true;
  float FPenThickness = 0;
  TStringAlign FAlign = saLeft;
  QStringList FText;
  QFont FFont;
  QPen FPen;
  QColor FBrush;
  float FLayoutWidth = 0;  // width of the full-size layout the bitmap was drawn from
};

}  // namespace talvenor
