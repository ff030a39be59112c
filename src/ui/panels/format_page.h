// FormatPage: the eight format buttons ("To Jpeg" ... "To Psd", one pressed), the option page of
// the chosen format, and the "Convert &to" menu whose radio items stay in step with the buttons.
//
// Option pages in this order: JPEG (quality), PDF (page size, "In one document" with its file
// name), TIFF (compression, "In one document" with its file name), GIF ("Interlaced",
// "Animated Gif" with its file name and frame delay), PNG ("Interlaced"), TGA (compression),
// and an empty page for BMP and PSD.
#pragma once

#include <array>

#include <QList>

#include "panel_page.h"

class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QSpinBox;
class QStackedWidget;

namespace talvenor::ui {

class FormatPage : public PanelPage {
  Q_OBJECT

 public:
  explicit FormatPage(QWidget* parent = nullptr);

  void readInto(PanelState& state) const override;
  void fillFrom(const PanelState& state) override;

  TImageFormat format() const { return m_format; }
  // The "Convert &to" menu (owned by this page); the frame puts it into its "&File" menu.
  QMenu* convertToMenu() const { return m_menu; }
  // Keeps other "Convert to" items (one per offered format, in format order; the frame's menu)
  // in step as well: checked with the buttons, choosing the format when triggered.
  void bindConvertToActions(const QList<QAction*>& actions);
  QAbstractButton* formatButton(TImageFormat format) const;
  QAction* formatAction(TImageFormat format) const;

 signals:
  // The chosen format or a one-document box changed (by the user or by a fill).
  void formatChanged();

 private:
  void chooseFormat(TImageFormat format);
  void showFormat(TImageFormat format);
  void setOneDocument(TImageFormat format, bool checked);
  void showOneDocumentFields();
  QWidget* buildJpegPage();
  QWidget* buildPdfPage();
  QWidget* buildTiffPage();
  QWidget* buildGifPage();
  QWidget* buildPngPage();
  QWidget* buildTgaPage();

  TImageFormat m_format = ifJpg;
  QButtonGroup* m_buttons = nullptr;
  QMenu* m_menu = nullptr;
  QActionGroup* m_actions = nullptr;
  QList<QAction*> m_bound;
  QStackedWidget* m_pages = nullptr;
  QSlider* m_jpegSlider = nullptr;
  QSpinBox* m_jpegQuality = nullptr;
  QComboBox* m_pdfPageSize = nullptr;
  QCheckBox* m_pdfInOne = nullptr;
  QLabel* m_pdfNameLabel = nullptr;
  QLineEdit* m_pdfName = nullptr;
  QComboBox* m_tiffCompression = nullptr;
  QCheckBox* m_tiffInOne = nullptr;
  QLabel* m_tiffNameLabel = nullptr;
  QLineEdit* m_tiffName = nullptr;
  QCheckBox* m_gifInterlaced = nullptr;
  QCheckBox* m_gifAnimated = nullptr;
  QLabel* m_gifNameLabel = nullptr;
  QLineEdit* m_gifName = nullptr;
  QLabel* m_gifFrameLabel = nullptr;
  QLineEdit* m_gifFrame = nullptr;
  QLabel* m_gifMsLabel = nullptr;
  QCheckBox* m_pngInterlaced = nullptr;
  QComboBox* m_tgaCompression = nullptr;
};

// The option page index of a format: JPEG 0, PDF 1, TIFF 2, GIF 3, PNG 4, TGA 5, others 7.
int FormatOptionPage(TImageFormat format);

}  // namespace talvenor::ui
