/*
 * Puts the image and text watermark pages in two tabs and forwards their edits and the tab
 * switches as the panel's own signals. watermarkInfo and setWatermarkInfo map whether each page is
 * enabled to whether its record is present.
 */
#include "watermark_panel.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "image_watermark_page.h"
#include "text_watermark_page.h"

namespace talvenor::ui {

WatermarkPanel::WatermarkPanel(QWidget* parent)
    : QWidget(parent),
      m_tabs(new QTabWidget(this)),
      m_image(new ImageWatermarkPage(this)),
      m_text(new TextWatermarkPage(this)) {
  m_tabs->setObjectName(QStringLiteral("pgcl_watermark"));
  m_tabs->addTab(m_image, tr("Image Watermark"));
  m_tabs->addTab(m_text, tr("Text Watermark"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_tabs);
  connect(m_tabs, &QTabWidget::currentChanged, this, &WatermarkPanel::subPageChanged);
  connect(m_image, &ImageWatermarkPage::edited, this, &WatermarkPanel::edited);
  connect(m_text, &TextWatermarkPage::edited, this, &WatermarkPanel::edited);
}

int WatermarkPanel::currentSubPage() const { return m_tabs->currentIndex(); }

void WatermarkPanel::setCurrentSubPage(int index) { m_tabs->setCurrentIndex(index); }

TWatermarkInfo WatermarkPanel::watermarkInfo() const {
  TWatermarkInfo info;
  // A disabled watermark leaves its optional empty, whatever the page holds.
  if (m_image->isWatermarkEnabled()) info.IwmInfo = m_image->record();
  if (m_text->isWatermarkEnabled()) info.TwmInfo = m_text->record();
  return info;
}

void WatermarkPanel::setWatermarkInfo(const TWatermarkInfo& info) {
  // An absent record keeps the page's current values and only switches it off, so enabling it
  // again shows the earlier settings.
  TImageWatermarkInfo image = info.IwmInfo.value_or(m_image->record());
  m_image->setRecord(image, info.IwmInfo.has_value());
  TTextWatermarkInfo text = info.TwmInfo.value_or(m_text->record());
  m_text->setRecord(text, info.TwmInfo.has_value());
}

QString WatermarkPanel::summary() const {
  QStringList parts;
  if (m_image->isWatermarkEnabled()) parts << tr("Image");
  if (m_text->isWatermarkEnabled()) parts << tr("Text");
  // Each enabled page adds its name, so both enabled join as two words with a comma.
  return parts.isEmpty() ? tr("None") : parts.join(QStringLiteral(", "));
}

}  // namespace talvenor::ui
