// Multi-page documents, checked with independent tools.
#include <csignal>

#include <sys/resource.h>

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "document_writers.h"
#include "imaging.h"
#include "imaging_fixtures.h"
#include "temp_dir.h"
#include "test_files.h"

using namespace talvenor;
using namespace talvenor::imaging;

namespace {

// Counts the pages of a written document with an outside tool for each kind. For PDF it reads the
// number after "Pages:" in pdfinfo's output, or gives -1 when that line is absent. For TIFF it
// counts tiffinfo's directory headers. For GIF it counts the newlines in identify's output, which
// prints one line per frame.
int countedPages(DocumentWriter::Kind kind, const QString& path) {
  switch (kind) {
    case DocumentWriter::Kind::Pdf: {
      const QString info = test::runTool("pdfinfo", {path});
      const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(info);
      return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    case DocumentWriter::Kind::Tiff:
      return test::runTool("tiffinfo", {path}).count("=== TIFF directory");
    case DocumentWriter::Kind::Gif:
      return test::runTool("identify", {path}).count(QRegularExpression("\\n"));
  }
  return -1;
}

// Each DocumentWriter test runs once for every row here; the extension names the output file and
// marks which kind failed.
const struct {
  DocumentWriter::Kind kind;
  const char* ext;
} kKinds[] = {{DocumentWriter::Kind::Pdf, "pdf"},
              {DocumentWriter::Kind::Tiff, "tif"},
              {DocumentWriter::Kind::Gif, "gif"}};

// Pages are 40, 50 and 60 pixels wide, and only the middle one has transparency. An ImageError
// tests false on success, so ASSERT_FALSE means the call worked.
TEST(DocumentWriter, WritesEveryPageAndOnlyCommitPublishesIt) {
  for (const auto& k : kKinds) {
    test::ScratchDir dir;
    const QString path = dir.file(QString("album.") + k.ext);
    DocumentWriter writer(k.kind, path);
    ASSERT_FALSE(writer.begin());
    for (int i = 0; i < 3; ++i) {
      WorkImage page = test::workImage(40 + 10 * i, 30, i == 1);
      ASSERT_FALSE(writer.addPage(page)) << k.ext;
    }
    EXPECT_EQ(writer.pagesWritten(), 3);
    // Until commit() the pages live somewhere other than the target path, so nothing may exist
    // there yet.
    EXPECT_FALSE(QFile::exists(path)) << k.ext;
    ASSERT_FALSE(writer.commit()) << k.ext;
    EXPECT_EQ(countedPages(k.kind, path), 3) << k.ext;
    // After commit() no hidden temporary may be left in the folder.
    EXPECT_TRUE(test::hiddenFiles(dir.path()).isEmpty()) << k.ext;
    int rc = -1;
    if (k.kind == DocumentWriter::Kind::Pdf) {
      test::runTool("qpdf", {"--check", path}, &rc);
      EXPECT_EQ(rc, 0);
    }
    // Every page reads back through the adapter (TIFF and GIF).
    if (k.kind != DocumentWriter::Kind::Pdf) {
      EXPECT_EQ(pageCount(path), 3) << k.ext;
      WorkImage last;
      LoadOptions options;
      // Page counts from zero, so 2 is the third page: 40 + 10 * 2 = 60 pixels wide, as checked
      // below for TIFF.
      options.Page = 2;
      ASSERT_FALSE(loadImage(path, last, options)) << k.ext;
      if (k.kind == DocumentWriter::Kind::Tiff) {
        EXPECT_EQ(last.width(), 60);
      }
    }
  }
}

// Three ways of ending without a document: a writer destroyed after a page, a commit() with no
// pages, and a commit() with neither begin() nor pages. None of them may touch the old file or
// create a new one.
TEST(DocumentWriter, WithoutCommitOrPagesNothingChanges) {
  for (const auto& k : kKinds) {
    test::ScratchDir dir;
    const QString path = dir.file(QString("old.") + k.ext);
    {
      QFile old(path);
      old.open(QIODevice::WriteOnly);
      old.write("previous document");
    }
    {
      DocumentWriter abandoned(k.kind, path);
      ASSERT_FALSE(abandoned.begin());
      ASSERT_FALSE(abandoned.addPage(test::workImage(20, 20)));
    }  // destroyed without commit
    EXPECT_EQ(test::fileBytes(path), "previous document") << k.ext;
    EXPECT_TRUE(test::hiddenFiles(dir.path()).isEmpty()) << k.ext;

    DocumentWriter empty(k.kind, path);
    ASSERT_FALSE(empty.begin());
    // An empty commit() reports no error, yet it still leaves the earlier bytes in place.
    EXPECT_FALSE(empty.commit());
    EXPECT_EQ(test::fileBytes(path), "previous document") << k.ext;

    DocumentWriter none(k.kind, dir.file(QString("new.") + k.ext));
    EXPECT_FALSE(none.commit());
    EXPECT_FALSE(QFile::exists(dir.file(QString("new.") + k.ext)));
  }
}

TEST(DocumentWriter, CancelledPageKeepsTheEarlierPages) {
  for (const auto& k : kKinds) {
    test::ScratchDir dir;
    const QString path = dir.file(QString("c.") + k.ext);
    DocumentWriter writer(k.kind, path);
    // addPage() works here without begin(), so begin() is not required before the first page.
    ASSERT_FALSE(writer.addPage(test::workImage(20, 20)));
    WorkImage big = test::workImage(800, 600);
    ASSERT_FALSE(rotate(big, 10, 0));
    // A progress callback that returns false stops this page with Aborted. The writer still takes
    // later pages, and only the two finished pages reach the file.
    EXPECT_EQ(writer.addPage(big, [](int) { return false; }).Kind, ImageErrorKind::Aborted)
        << k.ext;
    ASSERT_FALSE(writer.addPage(test::workImage(20, 20)));
    ASSERT_FALSE(writer.commit());
    EXPECT_EQ(countedPages(k.kind, path), 2) << k.ext;
  }
}

TEST(DocumentWriter, RefusedFolderIsCannotCreate) {
  for (const auto& k : kKinds) {
    test::ScratchDir dir;
    DocumentWriter writer(k.kind, dir.file(QString("missing/doc.") + k.ext));
    // A missing folder shows up at begin() for PDF and at the first addPage() for the other kinds;
    // both report CannotCreate and leave pagesWritten() at zero.
    const ImageError error = k.kind == DocumentWriter::Kind::Pdf
                                 ? writer.begin()
                                 : writer.addPage(test::workImage(8, 8));
    EXPECT_EQ(error.Kind, ImageErrorKind::CannotCreate) << k.ext;
    EXPECT_EQ(writer.pagesWritten(), 0);
  }
}

TEST(DocumentWriter, PdfPagesHaveTheirSizeAndInformation) {
  test::ScratchDir dir;
  const QString path = dir.file("info.pdf");
  DocumentWriter writer(DocumentWriter::Kind::Pdf, path);
  WorkImage page = test::workImage(300, 100);
  TPdfFormatInfo info;
  // PageW and pageH set the page in points; pdfinfo must report exactly 400 x 500.
  info.PageW = 400;
  info.pageH = 500;
  info.Title = "Holiday";
  info.Author = "Ann";
  info.Subject = "Trip";
  info.KeyWords = "sea";
  info.Creator = "Talvenor";
  info.Producer = "Talvenor";
  page.writeParams().Format = info;
  ASSERT_FALSE(writer.addPage(page));
  ASSERT_FALSE(writer.commit());
  const QString text = test::runTool("pdfinfo", {path});
  EXPECT_TRUE(text.contains(QRegularExpression("Page size:\\s+400 x 500 pts")))
      << text.toStdString();
  for (const char* expected : {"Title:\\s+Holiday", "Author:\\s+Ann", "Subject:\\s+Trip",
                               "Keywords:\\s+sea", "Creator:\\s+Talvenor", "Producer:\\s+Talvenor"})
    EXPECT_TRUE(text.contains(QRegularExpression(expected))) << expected;
  // Fitted at the top-left: 300 x 100 on 400 x 500 becomes 400 x 133.
  const QString list = test::runTool("pdfimages", {"-list", path});
  // The image stream keeps its own 300 x 100 pixels even though it is drawn larger on the page.
  EXPECT_TRUE(list.contains("300   100")) << list.toStdString();
}

// Document information in any language (single-byte text used to lose what Latin-1 lacks),
// and PDF's special characters kept as written.
TEST(DocumentWriter, PdfInformationKeepsEveryCharacter) {
  test::ScratchDir dir;
  const QString path = dir.file("words.pdf");
  WorkImage page = test::workImage(20, 20);
  TPdfFormatInfo info;
  // The title mixes characters outside Latin-1, while the author holds parentheses and a
  // backslash, which delimit and escape PDF literal strings.
  info.Title = QString::fromUtf8("Järvi – 湖 ☃");
  info.Author = "(Ann) \\ Bo";
  page.writeParams().Format = info;
  DocumentWriter writer(DocumentWriter::Kind::Pdf, path);
  ASSERT_FALSE(writer.addPage(page));
  ASSERT_FALSE(writer.commit());
  // With -enc UTF-8 pdfinfo prints the non-Latin text intact; the expected strings include the
  // padding spaces of its aligned columns.
  const QString text = test::runTool("pdfinfo", {"-enc", "UTF-8", path});
  EXPECT_TRUE(text.contains(QString::fromUtf8("Title:           Järvi – 湖 ☃")))
      << text.toStdString();
  EXPECT_TRUE(text.contains("Author:          (Ann) \\ Bo")) << text.toStdString();
}

// A file-size limit for this process while it lives: writes beyond it fail with EFBIG (the
// signal the system would send is ignored meanwhile), as on a full disk.
class FileSizeLimit {
 public:
  // Saves the old SIGXFSZ handler and ignores the signal, so an oversized write fails with EFBIG
  // instead of ending the process. Only the soft limit is lowered; the hard limit stays as it was.
  explicit FileSizeLimit(rlim_t bytes) {
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the handler, so the signal stays ignored for as long as the
  // lowered limit is in force.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_signal);
  }

 private:
  rlimit m_old{};
  void (*m_signal)(int) = nullptr;
};

// A page the compressors cannot shrink much.
WorkImage noisePage(int w, int h) {
  QImage noise(w, h, QImage::Format_RGB32);
  // The fixed seed gives the same noise on every run; OR-ing 0xFF000000 keeps every pixel opaque.
  QRandomGenerator random(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) noise.setPixel(x, y, random.generate() | 0xFF000000u);
  WorkImage page;
  EXPECT_FALSE(fromQImage(page, noise));
  return page;
}

// A write the system refuses half way through a PDF page: the error names the document (never
// its hidden temporary) in the system's words, the document takes no more pages, and commit()
// publishes nothing.
TEST(DocumentWriter, AFailedPdfWriteIsSaidInWordsAndPublishesNothing) {
  test::ScratchDir dir;
  const QString path = dir.file("full.pdf");
  {
    QFile old(path);
    old.open(QIODevice::WriteOnly);
    old.write("previous document");
  }
  DocumentWriter writer(DocumentWriter::Kind::Pdf, path);
  ASSERT_FALSE(writer.begin());
  ImageError error;
  {
    // One page of raw RGB noise is 200 * 200 * 3 = 120000 bytes, so two pages that barely compress
    // already pass 204800 bytes. The loop stops at the first error, and the block's end lifts the
    // limit before the checks below.
    const FileSizeLimit limit(200 * 1024);
    for (int i = 0; i < 4 && !error; ++i) error = writer.addPage(noisePage(200, 200));
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(error.Kind, ImageErrorKind::Other);
  EXPECT_TRUE(error.Message.contains("File too large")) << error.Message.toStdString();
  EXPECT_TRUE(error.Message.contains(path)) << error.Message.toStdString();
  EXPECT_FALSE(error.Message.contains(".part")) << error.Message.toStdString();
  // Once a write has failed, every later addPage() and commit() returns an error.
  EXPECT_TRUE(writer.addPage(test::workImage(8, 8)));
  EXPECT_TRUE(writer.commit());
  EXPECT_EQ(test::fileBytes(path), "previous document");
  EXPECT_TRUE(test::hiddenFiles(dir.path()).isEmpty());
}

// Pages go to the file as they come (memory stays that of one page: bench/RESULTS.md); a long
// document still has every page, each with its own page size and its own picture, in order.
TEST(DocumentWriter, APdfOfSixtyPagesKeepsEveryPageWithItsSize) {
  test::ScratchDir dir;
  const QString path = dir.file("sixty.pdf");
  DocumentWriter writer(DocumentWriter::Kind::Pdf, path);
  ASSERT_FALSE(writer.begin());
  constexpr int kPages = 60;
  for (int i = 0; i < kPages; ++i) {
    // Page i has a 40 + i by 30 + i % 7 picture on a 100 + i by 200 + i % 7 point page. For
    // example, i = 10 gives a 50 x 33 Flate picture on a 110 x 203 page, while i = 9 is a JPEG
    // page.
    WorkImage page = test::workImage(40 + i, 30 + i % 7);
    TPdfFormatInfo info;
    info.Compression = i % 3 == 0 ? 4 : 0;  // JPEG and Flate pages mixed
    info.PageW = 100 + i;
    info.pageH = 200 + i % 7;
    page.writeParams().Format = info;
    ASSERT_FALSE(writer.addPage(page)) << i;
  }
  ASSERT_FALSE(writer.commit());
  int rc = -1;
  test::runTool("qpdf", {"--check", path}, &rc);
  EXPECT_EQ(rc, 0);
  const QString sizes = test::runTool("pdfinfo", {"-f", "1", "-l", "60", path});
  const QString images = test::runTool("pdfimages", {"-list", path});
  // pdfimages -list prints a line of column names and a line of dashes before the rows.
  const QStringList rows = images.split('\n', Qt::SkipEmptyParts).mid(2);  // after the heading
  ASSERT_EQ(rows.size(), kPages) << images.toStdString();
  for (int i = 0; i < kPages; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(sizes.contains(QRegularExpression(
        QString("Page +%1 size: +%2 x %3 pts").arg(i + 1).arg(100 + i).arg(200 + i % 7))));
    // simplified() collapses the column padding into single spaces, so split(' ') yields one field
    // per column.
    const QStringList fields = rows[i].simplified().split(' ');
    ASSERT_GE(fields.size(), 9);
    EXPECT_EQ(fields[0].toInt(), i + 1);                  // page
    EXPECT_EQ(fields[3].toInt(), 40 + i);                 // width
    EXPECT_EQ(fields[4].toInt(), 30 + i % 7);             // height
    EXPECT_EQ(fields[8], i % 3 == 0 ? "jpeg" : "image");  // encoding
  }
}

}  // namespace
