/*
 * Copies the watermark panel to and from the flat PanelState. readInto reads each page's record
 * and some fields directly, turning offsets into text, colours from the pages' opaque 0xAARRGGBB
 * into 0x00BBGGRR and the font style bits into four booleans. fillFrom does the reverse and hands
 * each page its record together with the enabled flag. User edits on the panel are passed on to
 * userEdit().
 */
#include "watermark_panel_page.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "image_watermark_page.h"
#include "text_watermark_page.h"
#include "watermark_panel.h"

namespace talvenor::ui {

namespace {

// 0x00BBGGRR <-> opaque 0xAARRGGBB.
TGPColor argbOf(TColor c) {
  // Swaps the red and blue bytes and sets alpha: 0x00123456 (blue 12, green 34, red 56) becomes
  // 0xFF563412. bgrOf drops the alpha and swaps back.
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
TColor bgrOf(TGPColor c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }

// Offsets are stored as text. Blanks around the number are ignored, e.g. " -15 " gives -15; empty
// or non-numeric text reads as 0.
int offsetOf(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

WatermarkPanelPage::WatermarkPanelPage(QWidget* parent)
    : PanelPage(parent), m_panel(new WatermarkPanel(this)) {
  setObjectName(QStringLiteral("WatermarkPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_panel);
  connect(m_panel, &WatermarkPanel::edited, this, [this] { userEdit(); });
}

void WatermarkPanelPage::readInto(PanelState& state) const {
  const ImageWatermarkPage& image = *m_panel->imagePage();
  const TImageWatermarkInfo i = image.record();
  ImageWatermarkPanelState& is = state.ImageWatermark;
  is.Enabled = image.isWatermarkEnabled();
  is.ImageFileName = i.ImageFileName;
  is.Align = i.Align.ModeIdx;
  is.OffsetX = QString::number(i.Align.OffsetX);
  is.OffsetY = QString::number(i.Align.OffsetY);
  is.Rotate = i.rotate;
  is.Opacity = i.Opacity;
  is.Scale = i.Scale;

  const TextWatermarkPage& text = *m_panel->textPage();
  const TTextWatermarkInfo t = text.record();
  TextWatermarkPanelState& ts = state.TextWatermark;
  ts.Enabled = text.isWatermarkEnabled();
  // The text comes from the page's lines() rather than from the record's text.
  ts.Text = text.lines();
  ts.FontName = t.TextInfo.FontName;
  ts.FontColor = bgrOf(t.TextInfo.FontColor);
  ts.Bold = t.TextInfo.FontStyle & FontStyleBold;
  ts.Italic = t.TextInfo.FontStyle & FontStyleItalic;
  ts.Underline = t.TextInfo.FontStyle & FontStyleUnderline;
  ts.Strikeout = t.TextInfo.FontStyle & FontStyleStrikeout;
  ts.TextAlign = t.TextInfo.FontAlign;
  ts.EdgeEnabled = t.TextInfo.EdgeEnable;
  ts.EdgeColor = bgrOf(t.TextInfo.EdgeColor);
  ts.EdgeThickness = static_cast<int>(t.TextInfo.EdgeThickness);
  // The shadow values are read from the page's fields, so they are stored even while the shadow is
  // switched off.
  ts.ShadowEnabled = text.shadowBox()->isChecked();
  ts.ShadowColor = bgrOf(text.shadowColor()->color());
  ts.ShadowDistance = text.shadowDistance()->value();
  ts.ShadowBlur = text.shadowBlur()->value();
  ts.ShadowAngle = text.shadowAngle()->value();
  ts.ShadowOpacity = text.shadowOpacity()->value();
  ts.Align = t.Align.ModeIdx;
  ts.OffsetX = QString::number(t.Align.OffsetX);
  ts.OffsetY = QString::number(t.Align.OffsetY);
  ts.Rotate = t.Rotate;
  ts.Opacity = t.Opacity;
  ts.Scale = t.Scale;
}

void WatermarkPanelPage::fillFrom(const PanelState& state) {
  const FillGuard guard(*this);
  const ImageWatermarkPanelState& is = state.ImageWatermark;
  TImageWatermarkInfo i;
  i.ImageFileName = is.ImageFileName;
  i.Align = {is.Align, offsetOf(is.OffsetX), offsetOf(is.OffsetY)};
  i.rotate = is.Rotate;
  i.Opacity = is.Opacity;
  i.Scale = is.Scale;
  m_panel->imagePage()->setRecord(i, is.Enabled);

  const TextWatermarkPanelState& ts = state.TextWatermark;
  TTextWatermarkInfo t;
  t.TextInfo.Text = ts.Text;
  t.TextInfo.FontName = ts.FontName;
  t.TextInfo.FontColor = argbOf(ts.FontColor);
  // Each boolean sets its own style bit, e.g. bold and underline give FontStyleBold |
  // FontStyleUnderline.
  t.TextInfo.FontStyle = (ts.Bold ? FontStyleBold : 0) | (ts.Italic ? FontStyleItalic : 0) |
                         (ts.Underline ? FontStyleUnderline : 0) |
                         (ts.Strikeout ? FontStyleStrikeout : 0);
  t.TextInfo.FontAlign = ts.TextAlign;
  t.TextInfo.EdgeEnable = ts.EdgeEnabled;
  t.TextInfo.EdgeColor = argbOf(ts.EdgeColor);
  t.TextInfo.EdgeThickness = static_cast<float>(ts.EdgeThickness);
  TShadowInfo shadow;
  shadow.Color = ts.ShadowColor;
  shadow.Distance = static_cast<int>(ts.ShadowDistance);
  shadow.Blur = static_cast<float>(ts.ShadowBlur / 10);
  shadow.Angle = static_cast<int>(ts.ShadowAngle);
  shadow.Opacity = static_cast<int>(ts.ShadowOpacity);
  // The record carries a shadow only when it is enabled. The filled shadow is still passed to
  // setRecord below, so the page receives its values either way.
  if (ts.ShadowEnabled) t.Shadow = shadow;
  t.Align = {ts.Align, offsetOf(ts.OffsetX), offsetOf(ts.OffsetY)};
  t.Rotate = ts.Rotate;
  t.Opacity = ts.Opacity;
  t.Scale = ts.Scale;
  m_panel->textPage()->setRecord(t, ts.Enabled, &shadow);
}

}  // namespace talvenor::ui
