// PDF pages as another program shows them: black-and-white (fax-coded), grey and colour pages
// rendered by poppler (pdftoppm) match their sources.
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "imaging.h"
#include "imaging_fixtures.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// Mean absolute difference per sample of two same-sized RGB pictures; 255 when sizes differ.
double meanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  const QImage x = a.convertToFormat(QImage::Format_RGB888),
               y = b.convertToFormat(QImage::Format_RGB888);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int i = 0; i < x.width() * 3; ++i)
      sum += std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i]));
  return sum / (double(x.width()) * x.height() * 3);
}

QImage page(const char* kind) {
  QImage image(160, 120, QImage::Format_RGB32);
  QPainter p(&image);
  if (QLatin1String(kind) == QLatin1String("bw")) {
    // A white sheet with a black box and a black line: what a scanned letter or line art is.
    image.fill(Qt::white);
    p.fillRect(20, 20, 60, 40, Qt::black);
    p.fillRect(10, 90, 140, 4, Qt::black);
  } else if (QLatin1String(kind) == QLatin1String("grey")) {
    for (int x = 0; x < 160; ++x)
      p.fillRect(x, 0, 1, 120, QColor(x * 255 / 159, x * 255 / 159, x * 255 / 159));
  } else {
    image.fill(QColor(230, 240, 250));
    p.fillRect(20, 20, 60, 40, QColor(200, 30, 40));
    p.fillRect(90, 50, 50, 50, QColor(30, 160, 60));
  }
  p.end();
  return image;
}

TEST(PdfPages, PagesRenderedByPopplerMatchTheirSources) {
  int exitCode = -1;
  test::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}, &exitCode, true);
  if (exitCode != 0) GTEST_SKIP() << "pdftoppm is not installed";
  test::ScratchDir dir;
  for (const char* kind : {"bw", "grey", "colour"}) {
    for (const int compression : {2, 3, 4, 0}) {
      SCOPED_TRACE(std::string(kind) + " compression " + std::to_string(compression));
      const QImage source = page(kind);
      imaging::WorkImage image;
      ASSERT_FALSE(imaging::fromQImage(image, source));
      TPdfFormatInfo pdf;
      pdf.Compression = compression;
      pdf.PageW = source.width();  // one point per pixel: rendered at 72 dpi, 1:1
      pdf.pageH = source.height();
      image.writeParams().Format = pdf;
      const QString path =
          dir.file(QStringLiteral("%1_%2.pdf").arg(QLatin1String(kind)).arg(compression));
      ASSERT_FALSE(imaging::saveImage(image, path));
      const QString prefix =
          dir.file(QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(compression));
      test::runTool(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                     QStringLiteral("-singlefile"), path, prefix},
                    &exitCode);
      ASSERT_EQ(exitCode, 0);
      const QImage rendered(prefix + QStringLiteral(".png"));
      ASSERT_EQ(rendered.size(), source.size());
      // The renderer smooths the edges of scaled images a little; a negative would be ~200 off.
      EXPECT_LT(meanDifference(rendered, source), compression == 4 ? 8 : 6);
    }
  }
}

}  // namespace
}  // namespace talvenor
