// Every page and frame of a source: a three-page PDF and an animated WebP give one output per
// page in per-file runs and one document page per page in one-document runs, as TIFF and GIF
// sources do.
#include <QProcess>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "image_manager.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// An animated WebP of three 40 x 30 frames (red, green, blue) made by ImageMagick.
bool makeAnimatedWebp(const test::ScratchDir& dir, const QString& path) {
  QStringList args = {QStringLiteral("-delay"), QStringLiteral("10")};
  for (const char* colour : {"red", "lime", "blue"})
    args << QStringLiteral("-size") << QStringLiteral("40x30")
         << QStringLiteral("xc:") + QLatin1String(colour);
  args << path;
  QProcess process;
  process.start(QStringLiteral("convert"), args);
  Q_UNUSED(dir);
  return process.waitForFinished(60000) && process.exitCode() == 0 && imaging::pageCount(path) == 3;
}

QColor middle(const QString& path) {
  imaging::WorkImage image;
  if (imaging::loadImage(path, image)) return {};
  const QImage q = imaging::toQImage(image);
  return q.pixelColor(q.width() / 2, q.height() / 2);
}

TEST(MultiPageSources, PdfPagesAndWebpFramesAllConvert) {
  test::ScratchDir dir;
  const QString pdf = dir.file(QStringLiteral("doc.pdf"));
  test::makePages(pdf, imaging::DocumentWriter::Kind::Pdf,
                  {QSize(60, 40), QSize(50, 50), QSize(40, 60)});
  ASSERT_EQ(imaging::pageCount(pdf), 3);
  const QString webp = dir.file(QStringLiteral("anim.webp"));
  const bool haveWebp = makeAnimatedWebp(dir, webp);

  // Per file: one output per page, the later ones numbered.
  TConvertInfo job = test::perFileJob({pdf}, {dir.file(QStringLiteral("out/doc.png"))}, ifPng);
  QDir().mkpath(dir.file(QStringLiteral("out")));
  TPBImageManager manager;
  EXPECT_EQ(manager.ConvertImages(job).Converted, 1);
  EXPECT_EQ(test::filesIn(dir.file(QStringLiteral("out"))),
            QStringList({QStringLiteral("doc(1).png"), QStringLiteral("doc(2).png"),
                         QStringLiteral("doc.png")}));

  if (haveWebp) {
    TConvertInfo frames =
        test::perFileJob({webp}, {dir.file(QStringLiteral("frames/anim.png"))}, ifPng);
    QDir().mkpath(dir.file(QStringLiteral("frames")));
    EXPECT_EQ(manager.ConvertImages(frames).Converted, 1);
    const QString base = dir.file(QStringLiteral("frames/anim"));
    // WebP is lossy: each frame's colour within a few units.
    const auto near = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                 std::abs(a.blue() - b.blue()) <
             12;
    };
    EXPECT_TRUE(near(middle(base + QStringLiteral(".png")), QColor(255, 0, 0)));
    EXPECT_TRUE(near(middle(base + QStringLiteral("(1).png")), QColor(0, 255, 0)));
    EXPECT_TRUE(near(middle(base + QStringLiteral("(2).png")), QColor(0, 0, 255)));
  }

  // One document: every page of every source.
  TConvertInfo doc;
  doc.Format = ifTiff;
  doc.InOneDoc = true;
  doc.SrcFiles = haveWebp ? QStringList{pdf, webp} : QStringList{pdf};
  doc.ImageCount = int(doc.SrcFiles.size());
  doc.DesFolder = dir.path();
  doc.EdtName = QStringLiteral("all");
  EXPECT_EQ(manager.ConvertImages(doc).Converted, 1);
  EXPECT_EQ(imaging::pageCount(dir.file(QStringLiteral("all.tif"))), haveWebp ? 6 : 3);
  if (!haveWebp) GTEST_SKIP() << "no animated WebP encoder";
}

}  // namespace
}  // namespace talvenor
