// Fixtures of the image-list tests: small generated pictures and a scripted progress window.
#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "imaging.h"
#include "list_progress.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace talvenor::test {

// A w x h picture (left half red, right half blue) saved in the format of the extension.
inline QString writePicture(const QString& path, int w = 32, int h = 24) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImage picture(w, h, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.fillRect(0, 0, w / 2, h, Qt::red);
  painter.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
  painter.end();
  imaging::WorkImage image;
  EXPECT_FALSE(imaging::fromQImage(image, picture));
  // The writer goes by the extension: write under a known one, then rename.
  const QString suffix = QFileInfo(path).suffix().toLower();
  const bool known =
      QStringList{"jpg", "jpeg", "png", "bmp", "gif", "tif", "tiff"}.contains(suffix);
  const QString written = known ? path : path + QStringLiteral(".png");
  const imaging::ImageError error = imaging::saveImage(image, written);
  EXPECT_FALSE(error) << error.Message.toStdString();
  if (!known) QFile::rename(written, path);
  return path;
}

inline void setModified(const QString& path, const QDateTime& time) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
  ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Records what the add operation shows; cancels after `cancelAfterSteps` steps (never when -1).
class ScriptedProgress : public ListProgress {
 public:
  explicit ScriptedProgress(int cancelAfterSteps = -1) : m_cancelAfter(cancelAfterSteps) {}
  void begin(int count, const QString& text) override {
    texts << text;
    counts << count;
    ++open;
  }
  void setMaximum(int count) override { maximum = count; }
  void step(int increment) override { steps += increment; }
  bool isCancelled() const override { return m_cancelAfter >= 0 && steps >= m_cancelAfter; }
  void end() override { --open; }
  void processEvents() override { ++pumps; }

  QStringList texts;
  QList<int> counts;
  int maximum = -1;
  int steps = 0;
  int open = 0;
  int pumps = 0;

 private:
  int m_cancelAfter;
};

class RecordingReport : public AddReport {
 public:
  void showReport(const QStringList& e, const QStringList& i) override {
    ++shown;
    existing = e;
    invalid = i;
  }
  int shown = 0;
  QStringList existing;
  QStringList invalid;
};

}  // namespace talvenor::test
