// WatermarkPanel: the "Watermark" option page - the two sub-pages "Image Watermark" (index 0)
// and "Text Watermark" (index 1). It reads and writes the job's watermark record and tells which
// sub-page is shown, which decides the watermark the preview edits.
#pragma once

#include <QWidget>

#include "records.h"

class QTabWidget;

namespace talvenor::ui {

class ImageWatermarkPage;
class TextWatermarkPage;

class WatermarkPanel : public QWidget {
  Q_OBJECT

 public:
  explicit WatermarkPanel(QWidget* parent = nullptr);

  ImageWatermarkPage* imagePage() const { return m_image; }
  TextWatermarkPage* textPage() const { return m_text; }
  int currentSubPage() const;
  void setCurrentSubPage(int index);

  // GetWatermarkInfo with the text as typed: a record per enabled watermark.
  TWatermarkInfo watermarkInfo() const;
  // Shows a record (a profile): each watermark enabled when it is present. Not a user edit.
  void setWatermarkInfo(const TWatermarkInfo& info);
  // A short description for the task list ("Image, Text", "None").
  QString summary() const;

 signals:
  void subPageChanged(int index);
  // Any change by the user on either sub-page.
  void edited();

 private:
  QTabWidget* m_tabs;
  ImageWatermarkPage* m_image;
  TextWatermarkPage* m_text;
};

}  // namespace talvenor::ui
