// ImageWatermarkPage: the "Image Watermark" sub-page - "Enable", the picture file with
// "Browse..", the anchor pad with its offsets, opacity and rotation. Its record is the
// TImageWatermarkInfo a conversion gets (the scale has no control: the preview sets it).
//
// Enabling without a readable picture asks for one; a picture that cannot be decoded (read by
// content, whatever its extension) is reported and the user chooses again; cancelling keeps the
// picture already chosen and unchecks "Enable" only when there is none. The file dialog and the
// message go through replaceable functions so that tests can answer them.
#pragma once

#include <functional>

#include <QWidget>

#include "records.h"
#include "watermark_controls.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace talvenor::ui {

class ImageWatermarkPage : public QWidget {
  Q_OBJECT

 public:
  explicit ImageWatermarkPage(QWidget* parent = nullptr);

  bool isWatermarkEnabled() const;
  // The record as the panels hold it (whether or not it is enabled).
  TImageWatermarkInfo record() const;
  // Shows a record (from a profile or the start values); never counts as a user edit.
  void setRecord(const TImageWatermarkInfo& info, bool enabled);

  // Write-backs of the preview's editing: shown without a changed signal.
  void setAlign(const TAlignInfo& align);
  void setScale(float scale) { m_scale = scale; }
  void setRotation(float degrees);

  // Asks for a picture starting in a folder; an empty answer is a cancel.
  using FileChooser = std::function<QString(const QString& startFolder)>;
  void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
  using MessageShower = std::function<void(const QString& text)>;
  void setMessageShower(MessageShower shower) { m_message = std::move(shower); }
  // The folder the file dialog starts in (FOpenImageDir).
  QString openImageDir() const { return m_openDir; }
  void setOpenImageDir(const QString& dir) { m_openDir = dir; }

  QCheckBox* enableBox() const { return m_enable; }
  QLineEdit* pathField() const { return m_path; }
  QPushButton* browseButton() const { return m_browse; }
  AnchorPad* anchors() const { return m_anchors; }
  SliderField* opacity() const { return m_opacity; }
  SliderField* rotation() const { return m_rotation; }

  static const QString kInvalidImageMessage;

 signals:
  void changed(talvenor::ui::WatermarkAspect aspect);
  // Any change by the user (the profile bar's "Custom").
  void edited();

 private:
  void enableClicked(bool checked);
  void browseClicked();
  // Asks until a readable picture is chosen; empty on cancel.
  QString choosePicture();
  void enableControls(bool on);
  void userChange(WatermarkAspect aspect);

  QCheckBox* m_enable;
  QLineEdit* m_path;
  QPushButton* m_browse;
  AnchorPad* m_anchors;
  SliderField* m_opacity;
  SliderField* m_rotation;
  float m_scale = 60;
  QString m_openDir;
  FileChooser m_chooser;
  MessageShower m_message;
  int m_filling = 0;
};

// True when `fileName` decodes as a picture (by content).
bool IsReadablePicture(const QString& fileName);

}  // namespace talvenor::ui
