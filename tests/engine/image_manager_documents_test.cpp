// One-document runs: every source into one PDF, multi-page TIFF or animated GIF.
#include "image_manager.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "engine_texts.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using imaging::DocumentWriter;

// Reads the bytes as Latin-1, so each byte is one character. "/Type /Page" followed by anything
// but 's' counts page objects and leaves out the "/Pages" tree node.
int pdfPages(const QString& path) {
  const QString text = QString::fromLatin1(test::fileBytes(path));
  return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Loads one page by index and returns an empty size when it cannot be loaded, so a failed load
// never equals a real size.
QSize pageSize(const QString& path, int page) {
  imaging::WorkImage image;
  imaging::LoadOptions options;
  options.Page = page;
  if (!imaging::loadImage(path, image, options).ok()) return {};
  return QSize(image.width(), image.height());
}

class OneDocument : public ::testing::Test {
 protected:
  QString p(const QString& name) const { return dir.file(name); }
  // Every job writes one document named Album into the scratch folder, so the output is Album with
  // the format's extension.
  TConvertInfo job(TImageFormat format, const QStringList& src) {
    TConvertInfo info;
    info.Format = format;
    info.InOneDoc = true;
    info.EdtName = QStringLiteral("Album");
    info.DesFolder = dir.path();
    info.SrcFiles = src;
    info.ImageCount = static_cast<int>(src.size());
    return info;
  }
  // Each source is one pixel wider than the one before (30, 31, 32 for three), so the images
  // differ from each other.
  QStringList images(int n, int w = 30, int h = 20) {
    QStringList out;
    for (int i = 0; i < n; ++i) {
      out << p(QStringLiteral("src%1.jpg").arg(i));
      test::makeImage(out.back(), w + i, h);
    }
    return out;
  }
  TConvertReturnInfo run(TConvertInfo& info) { return manager.ConvertImages(info); }

  test::ScratchDir dir;
  ScriptedInteraction ui;
  // The same scripted object answers questions and records progress, so its records and step
  // counts show both.
  TPBImageManager manager{&ui, &ui};
};

TEST_F(OneDocument, ThreeImagesIntoAPdf) {
  TConvertInfo info = job(ifPdf, images(3));
  TPdfFormatInfo pdf;
  pdf.PageW = 300;
  pdf.pageH = 200;
  info.PFormatInfo = pdf;
  const TConvertReturnInfo r = run(info);
  // A one-document run counts the document, not its sources: 1 converted of 1, while progress
  // still moves 3 times.
  EXPECT_EQ(r.Converted, 1);
  EXPECT_EQ(r.Total, 1);
  EXPECT_EQ(pdfPages(p("Album.pdf")), 3);
  // The page size from the PDF settings appears as the MediaBox of each page.
  EXPECT_TRUE(test::fileBytes(p("Album.pdf")).contains("/MediaBox [ 0 0 300 200 ]"));
  EXPECT_EQ(ui.steps(), 3);
  EXPECT_TRUE(ui.records().empty());
}

TEST_F(OneDocument, MultiPageSourceAndAnImageIntoOneTiff) {
  test::makePages(p("multi.tif"), DocumentWriter::Kind::Tiff, {{31, 20}, {32, 20}, {33, 20}});
  test::makeImage(p("last.png"), 40, 40);
  TConvertInfo info = job(ifTiff, {p("multi.tif"), p("last.png")});
  const TConvertReturnInfo r = run(info);
  EXPECT_EQ(r.Converted, 1);
  EXPECT_EQ(r.Total, 1);
  const QString out = p("Album.tif");
  // The three pages of the TIFF source and the one image give four pages, in source order.
  ASSERT_EQ(imaging::pageCount(out), 4);
  EXPECT_EQ(pageSize(out, 0), QSize(31, 20));
  EXPECT_EQ(pageSize(out, 2), QSize(33, 20));
  EXPECT_EQ(pageSize(out, 3), QSize(40, 40));
  EXPECT_EQ(ui.steps(), 2) << "progress moves once per source";
}

TEST_F(OneDocument, NoDocumentWhenEverySourceFails) {
  test::writeBytes(p("bad1.jpg"), "not an image");
  test::writeBytes(p("bad2.png"), "not one either");
  for (TImageFormat format : {ifTiff, ifGif, ifPdf}) {
    SCOPED_TRACE(TPBImageManager::GetFormatExt(format).toStdString());
    TConvertInfo info = job(format, {p("bad1.jpg"), p("bad2.png")});
    const TConvertReturnInfo r = run(info);
    // When nothing could be read, the run still reports 1 of 1 but writes no document. The folder
    // keeps only the two bad sources.
    EXPECT_EQ(r.Converted, 1);
    EXPECT_EQ(r.Total, 1);
    EXPECT_FALSE(QFile::exists(p("Album.") + TPBImageManager::GetFormatExt(format)));
  }
  EXPECT_EQ(test::filesIn(dir.path()), QStringList({"bad1.jpg", "bad2.png"}));
}

TEST_F(OneDocument, FirstUnopenableSourceIsReportedAndTheNextCreatesTheDocument) {
  // A folder named like an image exists but cannot be opened as a file, so it must be reported.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
  TConvertInfo info = job(ifGif, QStringList{p("folder.png")} + images(2));
  EXPECT_EQ(run(info).Converted, 1);
  ASSERT_EQ(ui.records().size(), 1u);
  // Only the folder is reported, and the next two sources make a two-page GIF.
  EXPECT_EQ(ui.records()[0].Text, texts::kCannotOpen + p("folder.png"));
  EXPECT_EQ(imaging::pageCount(p("Album.gif")), 2);
}

TEST_F(OneDocument, CancelAfterTheSecondSourceKeepsTheirPages) {
  ui.setCancelAfter(2);
  TConvertInfo info = job(ifTiff, images(5));
  const TConvertReturnInfo r = run(info);
  EXPECT_EQ(r.Converted, 1);
  // After Cancel the total is 0, yet the pages of the two counted sources stay in the document and
  // the progress window is closed once.
  EXPECT_EQ(r.Total, 0);
  EXPECT_EQ(imaging::pageCount(p("Album.tif")), 2);
  EXPECT_EQ(ui.ends(), 1);
}

TEST_F(OneDocument, AnimatedGifFramesAreCentredOnTheCommonFrame) {
  test::makeImage(p("wide.png"), 800, 600, Qt::black);
  test::makeImage(p("tall.png"), 600, 800, Qt::black);
  TConvertInfo info = job(ifGif, {p("wide.png"), p("tall.png")});
  TResizeInfo frame;  // no resize, only the common frame size
  frame.Width = 800;
  frame.Height = 800;
  info.PSizeInfo = frame;
  // The 800 x 800 frame size comes from the size settings while no resize type is set.
  info.PFormatInfo = TGifInfo{10, true, false};
  EXPECT_EQ(run(info).Converted, 1);
  const QString out = p("Album.gif");
  ASSERT_EQ(imaging::pageCount(out), 2);
  for (int page = 0; page < 2; ++page) {
    imaging::WorkImage image;
    imaging::LoadOptions options;
    options.Page = page;
    ASSERT_TRUE(imaging::loadImage(out, image, options).ok());
    ASSERT_EQ(QSize(image.width(), image.height()), QSize(800, 800));
    const QImage q = imaging::toQImage(image);
    EXPECT_LT(qGray(q.pixel(400, 400)), 30) << "picture in the centre";
    // The wide picture (800 x 600) is padded above and below, so row 50 is padding. The tall one
    // (600 x 800) is padded at the sides, so column 50 is.
    const QPoint margin = page == 0 ? QPoint(400, 50) : QPoint(50, 400);
    EXPECT_GT(qGray(q.pixel(margin)), 225) << "white padding, frame " << page;
  }
}

TEST_F(OneDocument, SameNameChoices) {
  struct Case {
    const char* name;
    TImageFormat format;
    int choice;
    bool readOnly;
    int cantOverwriteAnswer;
    int converted, total;
    const char* written;  // the file holding this run's pages, or nullptr
    bool oldKept;
  };
  // A read-only old file cannot be overwritten. Yes to the follow-up writes under a new name, and
  // No writes nothing.
  const Case cases[] = {
      {"Rename", ifPdf, mrRename, false, mrYes, 1, 1, "Album_001.pdf", true},
      {"Overwrite a writable file", ifTiff, mrOverwrite, false, mrYes, 1, 1, "Album.tif", false},
      {"Overwrite a read-only file, Yes", ifTiff, mrOverwrite, true, mrYes, 1, 1, "Album_001.tif",
       true},
      {"Overwrite a read-only file, No", ifTiff, mrOverwrite, true, mrNo, 0, 0, nullptr, true},
      {"Skip", ifPdf, mrSkip, false, mrYes, 0, 0, nullptr, true},
      {"Cancel", ifGif, mrCancel, false, mrYes, 0, 0, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir local;
    const QString ext = QLatin1Char('.') + TPBImageManager::GetFormatExt(c.format);
    const QString old = local.file("Album" + ext);
    test::writeBytes(old, "the old album");
    if (c.readOnly) QFile::setPermissions(old, QFile::ReadOwner);
    const QString src = local.file("a.png");
    test::makeImage(src, 20, 10);

    ScriptedInteraction script;
    script.setSameNameAnswer(c.choice);
    script.setAnswer(MessageId::CantOverwrite, c.cantOverwriteAnswer);
    TPBImageManager engine(&script, &script);
    TConvertInfo info = job(c.format, {src});
    info.DesFolder = local.path();
    const TConvertReturnInfo r = engine.ConvertImages(info);
    EXPECT_EQ(r.Converted, c.converted);
    EXPECT_EQ(r.Total, c.total);
    // The first record is always the same-name question, and its text is the path of the old
    // document.
    ASSERT_GE(script.records().size(), 1u);
    EXPECT_TRUE(script.records()[0].SameName);
    EXPECT_EQ(script.records()[0].Text, old);
    EXPECT_EQ(script.recordsWithId(MessageId::CantOverwrite).size(), c.readOnly ? 1u : 0u);
    EXPECT_EQ(test::fileBytes(old) == "the old album", c.oldKept);
    if (c.written) {
      EXPECT_GT(test::fileBytes(local.file(c.written)).size(), 20);
    }
    // The folder holds the old file and the source. A third file appears only when the run wrote
    // under a new name beside the kept old file.
    const int expectedFiles = 2 + (c.written && c.oldKept ? 1 : 0);
    EXPECT_EQ(test::filesIn(local.path()).size(), expectedFiles)
        << test::filesIn(local.path()).join(", ").toStdString();
  }
}

// Overwrite is chosen, yet a run that yields no page leaves the old document as it was.
TEST_F(OneDocument, OverwriteKeepsTheOldDocumentWhenTheRunProducesNothing) {
  test::writeBytes(p("Album.tif"), "the old album");
  test::writeBytes(p("bad.jpg"), "not an image");
  ui.setSameNameAnswer(mrOverwrite);
  TConvertInfo info = job(ifTiff, {p("bad.jpg")});
  EXPECT_EQ(run(info).Converted, 1);
  EXPECT_EQ(test::fileBytes(p("Album.tif")), QByteArray("the old album"));
}

TEST_F(OneDocument, RefusedRuns) {
  test::makeImage(p("a.png"), 20, 10);
  TConvertInfo unnamed = job(ifPdf, {p("a.png")});
  unnamed.EdtName.clear();
  // An empty name stops the run with a warning before anything is counted.
  TConvertReturnInfo r = run(unnamed);
  EXPECT_EQ(r.Total, 0);
  ASSERT_EQ(ui.records().size(), 1u);
  EXPECT_EQ(ui.records()[0].Text, texts::kFileNameEmpty);
  EXPECT_EQ(ui.records()[0].Kind, MessageKind::Warning);

  TConvertInfo nowhere = job(ifPdf, {p("a.png")});
  nowhere.DesFolder = p("missing/folder");
  // A missing destination folder is reported with the full document path and counts as 1 of 1 not
  // converted. No progress step is taken.
  r = run(nowhere);
  EXPECT_EQ(r.Converted, 0);
  EXPECT_EQ(r.Total, 1);
  // The records build up in the fixture's object, so the second run's message is the second entry.
  ASSERT_EQ(ui.records().size(), 2u);
  EXPECT_EQ(ui.records()[1].Text, texts::kCannotCreate + p("missing/folder/Album.pdf"));
  EXPECT_EQ(ui.steps(), 0);
}

}  // namespace
}  // namespace talvenor
