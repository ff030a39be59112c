/*
 * Implements the image watermark page: an enable box, a read-only picture path with a browse
 * button, an anchor pad, and opacity and rotation sliders. record and setRecord move these to and
 * from a TImageWatermarkInfo; the scale is kept in m_scale because no control shows it. User
 * actions go through userChange, which emits changed with the affected aspect and then edited, and
 * both are suppressed while m_filling is above zero. Picture checks decode the file through
 * IsReadablePicture, and choosePicture keeps asking through the replaceable chooser and message
 * functions until a readable file is picked or the user cancels.
 */
#include "image_watermark_page.h"

#include <cmath>

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "image_layer.h"

namespace talvenor::ui {

const QString ImageWatermarkPage::kInvalidImageMessage =
    QStringLiteral("Invalid image, please choose a vaild image and try again.");

// Empty names and paths that are not regular files are rejected before any decoding. Otherwise the
// answer is whether a throwaway TPBImageLayer accepts the file as its source.
bool IsReadablePicture(const QString& fileName) {
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return false;
  TPBImageLayer probe;
  return probe.UpdateSrcFile(fileName);
}

namespace {

QString dialogFilter() {
  return QStringLiteral(
      "All (*.gif *.png *.jpg *.jpeg *.bmp *.tif *.tiff *.ico);;GIF (*.gif);;PNG (*.png);;"
      "JPEG (*.jpg *.jpeg);;BMP (*.bmp);;TIFF (*.tif *.tiff);;ICO (*.ico);;All files (*)");
}

}  // namespace

ImageWatermarkPage::ImageWatermarkPage(QWidget* parent)
    : QWidget(parent),
      m_enable(new QCheckBox(tr("Enable"), this)),
      m_path(new QLineEdit(this)),
      m_browse(new QPushButton(tr("Browse.."), this)),
      m_anchors(new AnchorPad(this)),
      m_opacity(new SliderField(0, 100, 85, this)),
      m_rotation(new SliderField(0, 360, 0, this)) {
  m_enable->setObjectName(QStringLiteral("cb_iwmEnable"));
  m_path->setObjectName(QStringLiteral("edt_iwmPath"));
  m_path->setReadOnly(true);
  m_path->setPlaceholderText(tr("Choose a picture"));
  m_browse->setToolTip(tr("Choose the watermark picture"));
  m_opacity->field()->setSuffix(QStringLiteral(" %"));
  m_rotation->field()->setSuffix(QStringLiteral("\u00B0"));
  m_opacity->setToolTip(tr("Opacity of the watermark"));
  m_rotation->setToolTip(tr("Clockwise rotation of the watermark"));

  auto* file = new QHBoxLayout;
  file->addWidget(m_path, 1);
  file->addWidget(m_browse);
  auto* form = new QFormLayout;
  form->addRow(tr("Image:"), file);
  form->addRow(tr("Position:"), m_anchors);
  form->addRow(tr("Opacity:"), m_opacity);
  form->addRow(tr("Rotation:"), m_rotation);
  auto* column = new QVBoxLayout(this);
  column->addWidget(m_enable);
  column->addLayout(form);
  column->addStretch(1);

  // The default chooser is an open dialog filtered to common picture types, and the default
  // message is a warning box. Both can be replaced through the setters.
  m_chooser = [this](const QString& start) {
    return QFileDialog::getOpenFileName(this, tr("Choose a watermark picture"), start,
                                        dialogFilter());
  };
  m_message = [this](const QString& text) {
    QMessageBox::warning(this, QStringLiteral("Talvenor"), text);
  };

  connect(m_enable, &QCheckBox::clicked, this, &ImageWatermarkPage::enableClicked);
  connect(m_browse, &QPushButton::clicked, this, &ImageWatermarkPage::browseClicked);
  connect(m_anchors, &AnchorPad::alignEdited, this, [this] { userChange(WatermarkAspect::Align); });
  connect(m_opacity, &SliderField::valueEdited, this,
          [this] { userChange(WatermarkAspect::Opacity); });
  connect(m_rotation, &SliderField::valueEdited, this,
          [this] { userChange(WatermarkAspect::Rotation); });
  // The page starts with every control except the enable box disabled, matching the unchecked box.
  enableControls(false);
}

bool ImageWatermarkPage::isWatermarkEnabled() const { return m_enable->isChecked(); }

TImageWatermarkInfo ImageWatermarkPage::record() const {
  TImageWatermarkInfo info;
  info.ImageFileName = m_path->text();
  // The mode is always manual; no control on this page selects another.
  info.Mode = wmManual;
  info.Align = m_anchors->align();
  info.rotate = static_cast<float>(m_rotation->value());
  info.Scale = m_scale;
  info.Opacity = m_opacity->value();
  return info;
}

void ImageWatermarkPage::setRecord(const TImageWatermarkInfo& info, bool enabled) {
  {
    // The rollback restores m_filling when the block ends, so nested fills stack. The changed
    // signal below is raised only after the guard is released, and edited is not raised at all.
    const QScopedValueRollback filling(m_filling, m_filling + 1);
    m_path->setText(info.ImageFileName);
    m_anchors->setAlign(info.Align);
    m_rotation->setValue(static_cast<int>(info.rotate));
    m_opacity->setValue(info.Opacity);
    // A non-positive scale in the record keeps the current one, so the default of 60 survives a
    // record without a scale.
    if (info.Scale > 0) m_scale = info.Scale;
    m_enable->setChecked(enabled);
    enableControls(enabled);
  }
  emit changed(WatermarkAspect::Enable);
}

void ImageWatermarkPage::setAlign(const TAlignInfo& align) { m_anchors->setAlign(align); }

void ImageWatermarkPage::setRotation(float degrees) {
  // The rounded angle is reduced modulo 361: 370.2 becomes 370 and then 9, while 360 stays 360.
  m_rotation->setValue(static_cast<int>(std::lround(degrees)) % 361);
}

void ImageWatermarkPage::userChange(WatermarkAspect aspect) {
  if (m_filling) return;
  emit changed(aspect);
  emit edited();
}

void ImageWatermarkPage::enableControls(bool on) {
  m_path->setEnabled(on);
  m_browse->setEnabled(on);
  m_anchors->setEnabled(on);
  m_opacity->setEnabled(on);
  m_rotation->setEnabled(on);
}

QString ImageWatermarkPage::choosePicture() {
  for (;;) {
    // Without a chooser the loop ends at once, as if the user had cancelled.
    const QString file = m_chooser ? m_chooser(m_openDir) : QString();
    if (file.isEmpty()) return {};
    // The folder of every picked file is remembered, readable or not, so the next dialog opens
    // where the user last looked.
    m_openDir = QFileInfo(file).absolutePath();
    if (IsReadablePicture(file)) return file;
    if (m_message) m_message(kInvalidImageMessage);
  }
}

void ImageWatermarkPage::enableClicked(bool checked) {
  if (checked) {
    QString file = m_path->text();
    if (!IsReadablePicture(file)) {
      // A message is shown only for an existing file that fails to decode; an empty or missing
      // path goes straight to the dialog.
      if (!file.isEmpty() && QFileInfo(file).isFile() && m_message) m_message(kInvalidImageMessage);
      file = choosePicture();
      if (file.isEmpty()) {
        // Cancelling puts the box back unchecked and returns before enableControls and userChange
        // run. The controls therefore stay disabled and nothing is reported.
        const QScopedValueRollback filling(m_filling, m_filling + 1);
        m_enable->setChecked(false);
        return;
      }
      m_path->setText(file);
    }
  }
  enableControls(checked);
  userChange(WatermarkAspect::Enable);
}

void ImageWatermarkPage::browseClicked() {
  const QString file = choosePicture();
  if (file.isEmpty()) {
    // Cancelled: the picture already chosen stays; without one the watermark cannot be on.
    if (m_enable->isChecked() && !IsReadablePicture(m_path->text())) {
      m_enable->setChecked(false);
      enableControls(false);
      userChange(WatermarkAspect::Enable);
    }
    return;
  }
  // Choosing the file already shown raises no change.
  if (file == m_path->text()) return;
  m_path->setText(file);
  userChange(WatermarkAspect::File);
}

}  // namespace talvenor::ui
