// Generated images for the engine tests; the file helpers of test_files.h come with them.
#pragma once

#include <vector>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "document_writers.h"
#include "imaging.h"
#include "records.h"
#include "scripted_interaction.h"
#include "test_files.h"

namespace talvenor::test {

// A per-file job: one destination per source, no settings records.
inline TConvertInfo perFileJob(const QStringList& src, const QStringList& des,
                               TImageFormat format) {
  TConvertInfo info;
  info.Format = format;
  info.SrcFiles = src;
  info.DesFiles = des;
  info.ImageCount = static_cast<int>(src.size());
  return info;
}

// A solid image of the given size written to path (format by extension).
inline void makeImage(const QString& path, int width, int height,
                      QColor color = QColor(200, 60, 40)) {
  QImage q(width, height, QImage::Format_RGB32);
  q.fill(color);
  imaging::WorkImage image;
  ASSERT_TRUE(imaging::fromQImage(image, q).ok());
  const imaging::ImageError err = imaging::saveImage(image, path);
  ASSERT_TRUE(err.ok()) << err.Message.toStdString();
}

// A multi-page TIFF or GIF with one solid page per size, each a different shade.
inline void makePages(const QString& path, imaging::DocumentWriter::Kind kind,
                      const std::vector<QSize>& sizes) {
  imaging::DocumentWriter writer(kind, path);
  ASSERT_TRUE(writer.begin().ok());
  int shade = 40;
  for (const QSize& size : sizes) {
    QImage q(size, QImage::Format_RGB32);
    q.fill(QColor(shade, 100, 200 - shade));
    shade += 50;
    imaging::WorkImage page;
    ASSERT_TRUE(imaging::fromQImage(page, q).ok());
    ASSERT_TRUE(writer.addPage(page).ok());
  }
  ASSERT_TRUE(writer.commit().ok());
}

inline QSize imageSize(const QString& path) {
  imaging::ReadParams params;
  if (!imaging::readHeader(path, params).ok()) return {};
  return QSize(params.OriginalWidth, params.OriginalHeight);
}

}  // namespace talvenor::test
