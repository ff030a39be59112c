/*
 * Builds the format part of the option pages: an exclusive group of eight tool buttons, a matching
 * exclusive menu of checkable actions, and a stack of per-format option pages. Each button's id
 * and each action's data hold the TImageFormat value, so a click on either side ends in
 * chooseFormat. chooseFormat records m_format, keeps buttons, menu items and any bound frame
 * actions in step, and switches the option page. Control handlers report edits through userEdit,
 * which stays silent while a FillGuard is held, so fillFrom and the page's own rewrites never
 * count as user changes. readInto and fillFrom move every control to and from FormatPanelState.
 */
#include "format_page.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "panel_rules.h"
#include "panel_texts.h"

namespace talvenor::ui {

namespace {

// Accepts a number of milliseconds or the word "None" (the field of a still GIF).
class FrameValidator : public QIntValidator {
 public:
  using QIntValidator::QIntValidator;
  // Lets the user type toward the word: "" and "No" are prefixes of "None" and stay Intermediate,
  // and "None" itself is Acceptable. Anything else, such as "120", is judged by the integer range
  // given at construction, which is 0 to 65535 on the GIF page.
  State validate(QString& input, int& pos) const override {
    if (QStringLiteral("None").startsWith(input))
      return input == "None" ? Acceptable : Intermediate;
    return QIntValidator::validate(input, pos);
  }
};

}  // namespace

// The returned index must match the order in which the constructor adds pages to m_pages. No case
// returns 6, so the blank widget added sixth is never selected, and every format not listed here
// gets the "no options" label at index 7.
int FormatOptionPage(TImageFormat format) {
  switch (format) {
    case ifJpg:
      return 0;
    case ifPdf:
      return 1;
    case ifTiff:
      return 2;
    case ifGif:
      return 3;
    case ifPng:
      return 4;
    case ifTga:
      return 5;
    default:
      return 7;  // BMP, PSD and the rest share the empty page
  }
}

FormatPage::FormatPage(QWidget* parent) : PanelPage(parent) {
  // The pressed one of a group of buttons reads in bold, whatever the skin draws.
  setStyleSheet(QStringLiteral("QToolButton:checked { font-weight: bold; }"));
  setObjectName(QStringLiteral("FormatPage"));
  auto* layout = new QVBoxLayout(this);
  auto* buttonBox = new QGroupBox(tr("Output format"), this);
  auto* grid = new QGridLayout(buttonBox);
  // Buttons are registered with their format as id, so idClicked hands the format straight to
  // chooseFormat, and m_buttons->button(format) finds the button again in formatButton.
  m_buttons = new QButtonGroup(this);
  m_buttons->setExclusive(true);
  m_menu = new QMenu(tr("Convert &to"), this);
  m_actions = new QActionGroup(this);
  m_actions->setExclusive(true);
  // Exactly eight formats from kOfferedFormats are offered. The loop index also places buttons on
  // a 2 by 4 grid: for example, i = 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
  for (int i = 0; i < 8; ++i) {
    const TImageFormat f = kOfferedFormats[i];
    auto* button = new QToolButton(buttonBox);
    button->setObjectName(QStringLiteral("To") + FormatName(f));
    button->setText(FormatCaption(f));
    button->setToolTip(tr("Convert the images to %1").arg(FormatName(f).toUpper()));
    button->setCheckable(true);
    button->setMinimumSize(78, 40);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_buttons->addButton(button, f);
    grid->addWidget(button, i / 4, i % 4);
    QAction* action = m_menu->addAction(FormatName(f));
    action->setObjectName(FormatName(f));
    action->setCheckable(true);
    // The action carries the format as an int, so the triggered handler and formatAction can map
    // it back without a separate table.
    action->setData(static_cast<int>(f));
    m_actions->addAction(action);
  }
  layout->addWidget(buttonBox);
  connect(m_buttons, &QButtonGroup::idClicked, this,
          [this](int id) { chooseFormat(static_cast<TImageFormat>(id)); });
  connect(m_actions, &QActionGroup::triggered, this,
          [this](QAction* a) { chooseFormat(static_cast<TImageFormat>(a->data().toInt())); });

  auto* optionsBox = new QGroupBox(tr("Options"), this);
  auto* optionsLayout = new QVBoxLayout(optionsBox);
  // The stack must exist before the build functions run, because each one parents its page to
  // m_pages. The pages are added in the order FormatOptionPage expects.
  m_pages = new QStackedWidget(optionsBox);
  m_pages->addWidget(buildJpegPage());
  m_pages->addWidget(buildPdfPage());
  m_pages->addWidget(buildTiffPage());
  m_pages->addWidget(buildGifPage());
  m_pages->addWidget(buildPngPage());
  m_pages->addWidget(buildTgaPage());
  m_pages->addWidget(new QWidget(m_pages));  // BMP: never shown
  auto* other = new QLabel(tr("This format has no options."), m_pages);
  other->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  m_pages->addWidget(other);
  optionsLayout->addWidget(m_pages);
  layout->addWidget(optionsBox);
  layout->addStretch(1);

  // The initial fill shows a default-constructed PanelState, which puts every control and m_format
  // into a known state. The guard keeps this fill from being reported as an edit.
  FillGuard guard(*this);
  fillFrom(PanelState{});
}

QWidget* FormatPage::buildJpegPage() {
  auto* page = new QWidget(m_pages);
  auto* form = new QFormLayout(page);
  auto* row = new QHBoxLayout;
  m_jpegSlider = new QSlider(Qt::Horizontal, page);
  m_jpegSlider->setRange(1, 100);
  m_jpegSlider->setObjectName(QStringLiteral("tkb_jpgQuality"));
  m_jpegQuality = new QSpinBox(page);
  m_jpegQuality->setRange(1, 100);
  m_jpegQuality->setObjectName(QStringLiteral("edt_jpgQuality"));
  row->addWidget(m_jpegSlider, 1);
  row->addWidget(m_jpegQuality);
  form->addRow(tr("Quality:"), row);
  // Moving either control ends here. The spin box drives the slider's setValue and the slider
  // pushes the value back to the spin box. The chain stops because setValue with an unchanged
  // value emits nothing, so each user move is reported once.
  connect(m_jpegSlider, &QSlider::valueChanged, this, [this](int v) {
    m_jpegQuality->setValue(v);
    userEdit();
  });
  // The slider's handler reports the edit, whichever of the two the user moved.
  connect(m_jpegQuality, &QSpinBox::valueChanged, m_jpegSlider, &QSlider::setValue);
  return page;
}

QWidget* FormatPage::buildPdfPage() {
  auto* page = new QWidget(m_pages);
  auto* form = new QFormLayout(page);
  m_pdfPageSize = new QComboBox(page);
  m_pdfPageSize->addItems(PdfPageSizeNames());
  form->addRow(tr("Page size:"), m_pdfPageSize);
  m_pdfInOne = new QCheckBox(tr("In one document"), page);
  form->addRow(m_pdfInOne);
  m_pdfNameLabel = new QLabel(tr("File name:"), page);
  m_pdfName = new QLineEdit(page);
  form->addRow(m_pdfNameLabel, m_pdfName);
  connect(m_pdfPageSize, &QComboBox::currentIndexChanged, this, [this] { userEdit(); });
  // The "In one document" boxes go through setOneDocument rather than a plain userEdit, because
  // they also rewrite the file-name fields and enable or disable them.
  connect(m_pdfInOne, &QCheckBox::toggled, this, [this](bool on) { setOneDocument(ifPdf, on); });
  connect(m_pdfName, &QLineEdit::textEdited, this, [this] { userEdit(); });
  return page;
}

QWidget* FormatPage::buildTiffPage() {
  auto* page = new QWidget(m_pages);
  auto* form = new QFormLayout(page);
  m_tiffCompression = new QComboBox(page);
  m_tiffCompression->addItems(CompressionNames(ifTiff));
  form->addRow(tr("Compression:"), m_tiffCompression);
  m_tiffInOne = new QCheckBox(tr("In one document"), page);
  form->addRow(m_tiffInOne);
  m_tiffNameLabel = new QLabel(tr("File name:"), page);
  m_tiffName = new QLineEdit(page);
  form->addRow(m_tiffNameLabel, m_tiffName);
  connect(m_tiffCompression, &QComboBox::currentIndexChanged, this, [this] { userEdit(); });
  connect(m_tiffInOne, &QCheckBox::toggled, this, [this](bool on) { setOneDocument(ifTiff, on); });
  connect(m_tiffName, &QLineEdit::textEdited, this, [this] { userEdit(); });
  return page;
}

QWidget* FormatPage::buildGifPage() {
  auto* page = new QWidget(m_pages);
  auto* form = new QFormLayout(page);
  m_gifInterlaced = new QCheckBox(tr("Interlaced"), page);
  form->addRow(m_gifInterlaced);
  m_gifAnimated = new QCheckBox(tr("Animated Gif"), page);
  form->addRow(m_gifAnimated);
  m_gifNameLabel = new QLabel(tr("File name:"), page);
  m_gifName = new QLineEdit(page);
  form->addRow(m_gifNameLabel, m_gifName);
  m_gifFrameLabel = new QLabel(tr("Frame delay:"), page);
  auto* row = new QHBoxLayout;
  m_gifFrame = new QLineEdit(page);
  // The validator is owned by the line edit, and its range caps a typed delay at 65535
  // milliseconds.
  m_gifFrame->setValidator(new FrameValidator(0, 65535, m_gifFrame));
  m_gifFrame->setMaximumWidth(80);
  m_gifMsLabel = new QLabel(tr("ms"), page);
  row->addWidget(m_gifFrame);
  row->addWidget(m_gifMsLabel);
  row->addStretch(1);
  form->addRow(m_gifFrameLabel, row);
  connect(m_gifInterlaced, &QCheckBox::toggled, this, [this] { userEdit(); });
  connect(m_gifAnimated, &QCheckBox::toggled, this, [this](bool on) { setOneDocument(ifGif, on); });
  connect(m_gifName, &QLineEdit::textEdited, this, [this] { userEdit(); });
  connect(m_gifFrame, &QLineEdit::textEdited, this, [this] { userEdit(); });
  return page;
}

QWidget* FormatPage::buildPngPage() {
  auto* page = new QWidget(m_pages);
  auto* form = new QFormLayout(page);
  m_pngInterlaced = new QCheckBox(tr("Interlaced"), page);
  form->addRow(m_pngInterlaced);
  connect(m_pngInterlaced, &QCheckBox::toggled, this, [this] { userEdit(); });
  return page;
}

QWidget* FormatPage::buildTgaPage() {
  auto* page = new QWidget(m_pages);
  auto* form = new QFormLayout(page);
  m_tgaCompression = new QComboBox(page);
  m_tgaCompression->addItems(CompressionNames(ifTga));
  form->addRow(tr("Compression:"), m_tgaCompression);
  connect(m_tgaCompression, &QComboBox::currentIndexChanged, this, [this] { userEdit(); });
  return page;
}

QAbstractButton* FormatPage::formatButton(TImageFormat format) const {
  return m_buttons->button(format);
}

// Searches the menu's actions linearly by stored format, and returns null for a format that has no
// menu item.
QAction* FormatPage::formatAction(TImageFormat format) const {
  for (QAction* a : m_actions->actions())
    if (a->data().toInt() == static_cast<int>(format)) return a;
  return nullptr;
}

void FormatPage::bindConvertToActions(const QList<QAction*>& actions) {
  m_bound = actions;
  // Only the first eight actions are paired, by position, with kOfferedFormats. Any further
  // actions are stored in m_bound but left unconnected and are never checked by showFormat. Each
  // paired action starts checked only if it matches the current format.
  for (int i = 0; i < static_cast<int>(actions.size()) && i < 8; ++i) {
    QAction* a = actions[i];
    a->setCheckable(true);
    a->setChecked(kOfferedFormats[i] == m_format);
    connect(a, &QAction::triggered, this, [this, f = kOfferedFormats[i]] {
      // Triggering the item of the format already chosen does nothing, so no edit or formatChanged
      // is raised for it.
      if (f != m_format) chooseFormat(f);
    });
  }
}

// This is the user path: showFormat updates the widgets silently, then the edit is reported and
// formatChanged, which the panel set listens to, is raised in that order.
void FormatPage::chooseFormat(TImageFormat format) {
  showFormat(format);
  userEdit();
  emit formatChanged();
}

// Used by both fills and user choices, so it emits nothing itself. Checking a button in the
// exclusive group unchecks the others. A format with no button or action leaves those untouched
// but still switches the option page.
void FormatPage::showFormat(TImageFormat format) {
  m_format = format;
  if (QAbstractButton* b = formatButton(format)) b->setChecked(true);
  if (QAction* a = formatAction(format)) a->setChecked(true);
  for (int i = 0; i < static_cast<int>(m_bound.size()) && i < 8; ++i)
    m_bound[i]->setChecked(kOfferedFormats[i] == format);
  m_pages->setCurrentIndex(FormatOptionPage(format));
}

void FormatPage::setOneDocument(TImageFormat format, bool checked) {
  // The file-name field follows the box: "Untitled" when checked, "None" when not.
  PanelState s;
  // The current control values are read first so the setter works on a complete FormatPanelState.
  // Only the name and frame texts it produces are copied back to the controls.
  readInto(s);
  FormatPanelState f = s.Format;
  // The field is set to the opposite of checked before the setter is called, so the setter always
  // receives a state that differs from the one requested. The default branch treats any format
  // other than PDF and TIFF as the "Animated Gif" box.
  switch (format) {
    case ifPdf:
      f.PdfInOneDoc = !checked;
      SetPdfInOneDoc(f, checked);
      break;
    case ifTiff:
      f.TiffInOneDoc = !checked;
      SetTiffInOneDoc(f, checked);
      break;
    default:
      f.GifAnimated = !checked;
      SetGifAnimated(f, checked);
      break;
  }
  {
    // The texts are written under a guard so that no edit is reported for them; the single
    // userEdit below stands for the whole box change.
    FillGuard guard(*this);
    m_pdfName->setText(f.PdfFileName);
    m_tiffName->setText(f.TiffFileName);
    m_gifName->setText(f.GifFileName);
    m_gifFrame->setText(f.GifFrame);
  }
  // When this runs inside fillFrom (the box toggled by setChecked), the outer guard is still held.
  // userEdit therefore stays silent there, but formatChanged is still emitted.
  showOneDocumentFields();
  userEdit();
  emit formatChanged();
}

// Field enabling depends only on the current states of the three boxes, so it can be rerun at any
// time. The GIF frame delay and its labels follow "Animated Gif" together with the GIF file name.
void FormatPage::showOneDocumentFields() {
  const bool pdf = m_pdfInOne->isChecked(), tiff = m_tiffInOne->isChecked(),
             gif = m_gifAnimated->isChecked();
  m_pdfNameLabel->setEnabled(pdf);
  m_pdfName->setEnabled(pdf);
  m_tiffNameLabel->setEnabled(tiff);
  m_tiffName->setEnabled(tiff);
  for (QWidget* w : std::initializer_list<QWidget*>{m_gifNameLabel, m_gifName, m_gifFrameLabel,
                                                    m_gifFrame, m_gifMsLabel})
    w->setEnabled(gif);
}

void FormatPage::readInto(PanelState& state) const {
  FormatPanelState& f = state.Format;
  f.Format = m_format;
  // The quality is taken from the spin box; the slider only mirrors it and is not read.
  f.JpegQuality = m_jpegQuality->value();
  f.PngInterlaced = m_pngInterlaced->isChecked();
  f.PdfPageSizeIdx = m_pdfPageSize->currentIndex();
  f.PdfInOneDoc = m_pdfInOne->isChecked();
  f.PdfFileName = m_pdfName->text();
  f.TiffCompressionIdx = m_tiffCompression->currentIndex();
  f.TiffInOneDoc = m_tiffInOne->isChecked();
  f.TiffFileName = m_tiffName->text();
  f.TgaCompressionIdx = m_tgaCompression->currentIndex();
  f.GifAnimated = m_gifAnimated->isChecked();
  f.GifInterlaced = m_gifInterlaced->isChecked();
  f.GifFileName = m_gifName->text();
  f.GifFrame = m_gifFrame->text();
}

void FormatPage::fillFrom(const PanelState& state) {
  // The guard covers the whole fill, including the setOneDocument calls that the boxes below may
  // trigger, so nothing here is reported as a user edit.
  FillGuard guard(*this);
  const FormatPanelState& f = state.Format;
  m_jpegQuality->setValue(f.JpegQuality);
  m_jpegSlider->setValue(f.JpegQuality);
  m_pngInterlaced->setChecked(f.PngInterlaced);
  m_pdfPageSize->setCurrentIndex(f.PdfPageSizeIdx);
  m_pdfInOne->setChecked(f.PdfInOneDoc);
  m_tiffCompression->setCurrentIndex(f.TiffCompressionIdx);
  m_tiffInOne->setChecked(f.TiffInOneDoc);
  m_tgaCompression->setCurrentIndex(f.TgaCompressionIdx);
  m_gifAnimated->setChecked(f.GifAnimated);
  m_gifInterlaced->setChecked(f.GifInterlaced);
  // The boxes' handlers rewrite the name fields; the stored texts come last.
  m_pdfName->setText(f.PdfFileName);
  m_tiffName->setText(f.TiffFileName);
  m_gifName->setText(f.GifFileName);
  m_gifFrame->setText(f.GifFrame);
  // Called directly because setChecked emits toggled only when the state changes. A box that
  // already held the stored value would otherwise leave its fields' enabled state unchanged from
  // before the fill.
  showOneDocumentFields();
  // A stored format ordered after ifPsd in the enum is shown as JPEG.
  showFormat(f.Format <= ifPsd ? f.Format : ifJpg);
  // Emitted even though a fill is not a user edit, so listeners such as the panel set recompute
  // their rules after every fill.
  emit formatChanged();
}

}  // namespace talvenor::ui
