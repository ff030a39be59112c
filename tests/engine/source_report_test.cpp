// How each source ended: the typed reports the engine hands to ProgressSink::sourceDone.
#include <algorithm>
#include <map>

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "image_manager.h"
#include "job_assembly_parallel.h"
#include "source_report.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

// A GIF whose screen and only frame claim width x height pixels, with hardly any image data.
QByteArray gifClaiming(quint16 width, quint16 height) {
  // The signature goes in first, and the stream then appends after it because the buffer is opened
  // for appending.
  QByteArray b("GIF89a");
  QDataStream s(&b, QIODevice::Append);
  // QDataStream writes big-endian by default, so the byte order is switched before any width or
  // height is written.
  s.setByteOrder(QDataStream::LittleEndian);
  // The claimed width and height are written here and again for the frame below. With 60000 x
  // 60000 that is 3,600,000,000 pixels, far more than the file's few bytes could hold.
  s << width << height << quint8(0) << quint8(0) << quint8(0);
  s << quint8(',') << quint16(0) << quint16(0) << width << height << quint8(0);
  s << quint8(2) << quint8(2) << quint8(0x4C) << quint8(0x01) << quint8(0) << quint8(';');
  return b;
}

// Reports are keyed by their job index, so a second report for the same index replaces the first.
// The map is read back in index order whatever order the reports arrive in, which matters for
// parallel runs.
class ReportingInteraction : public ScriptedInteraction {
 public:
  void sourceDone(const SourceReport& report) override { reports[report.Index] = report; }
  std::map<int, SourceReport> reports;
};

class SourceReports : public ::testing::Test {
 protected:
  QString p(const QString& name) const { return dir.file(name); }
  // corrupt.jpg, notes.png (no image), bomb.gif (too large), good.png, good2.png.
  void writeSources() {
    test::writeBytes(p("corrupt.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG"));
    test::writeBytes(p("notes.png"), "just some text, no picture in here");
    // The GIF's claim is what the engine has to refuse: the expected outcome for index 3 is
    // TooLarge, not Corrupt.
    test::writeBytes(p("bomb.gif"), gifClaiming(60000, 60000));
    test::makeImage(p("good.png"), 20, 10);
    test::makeImage(p("good2.png"), 12, 8);
  }

  test::ScratchDir dir;
  ReportingInteraction ui;
};

TEST_F(SourceReports, EachSourceOfAPerFileRunEndsWithItsKindOfOutcome) {
  writeSources();
  // A directory with an image's name cannot be opened as a file; it is expected as CannotOpen,
  // with no reason text checked.
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
  // Seven sources, and the last output is kSkipEntry, so good2.png is expected as Skipped.
  // gone.png is never written, so the missing-source question comes up and is answered below.
  TConvertInfo info = test::perFileJob(
      {p("gone.png"), p("corrupt.jpg"), p("notes.png"), p("bomb.gif"), p("folder.jpg"),
       p("good.png"), p("good2.png")},
      {p("o0.png"), p("o1.png"), p("o2.png"), p("o3.png"), p("o4.png"), p("o5.png"), kSkipEntry},
      ifPng);
  // Answering mrOk lets the run go on past the missing source; gone.png is then reported as
  // Missing at index 0 instead of ending the run.
  ui.setAnswer(MessageId::SourceMissingBeforeRun, mrOk);
  TPBImageManager manager(&ui, &ui);
  // Only good.png reaches an output; every other source ends in one of the non-converted outcomes
  // listed below.
  EXPECT_EQ(manager.ConvertImages(info).Converted, 1);

  const struct {
    int index;
    SourceOutcome outcome;
    const char* reasonStart;
  } expected[] = {
      {0, SourceOutcome::Missing, "no such file"},
      {1, SourceOutcome::Corrupt, "corrupt or truncated image: "},
      {2, SourceOutcome::Unsupported, "unsupported image format"},
      {3, SourceOutcome::TooLarge, "image too large to decode: "},
      {4, SourceOutcome::CannotOpen, ""},
      {5, SourceOutcome::Converted, ""},
      {6, SourceOutcome::Skipped, ""},
  };
  ASSERT_EQ(ui.reports.size(), std::size(expected));
  for (const auto& e : expected) {
    SCOPED_TRACE(e.index);
    const SourceReport& r = ui.reports.at(e.index);
    EXPECT_EQ(r.Outcome, e.outcome);
    // An empty reasonStart means the reason text is not checked for that source.
    if (*e.reasonStart) {
      EXPECT_TRUE(r.Reason.startsWith(QLatin1String(e.reasonStart))) << r.Reason.toStdString();
    }
    // Only a converted source lists outputs; every other outcome has an empty Outputs list.
    EXPECT_EQ(r.Outputs.isEmpty(), e.outcome != SourceOutcome::Converted);
  }
  // The index is the one of the job as handed over, also after the missing source was dropped.
  EXPECT_EQ(ui.reports.at(5).Source, p("good.png"));
  EXPECT_EQ(ui.reports.at(5).Outputs, QStringList(p("o5.png")));
  EXPECT_TRUE(ui.reports.at(5).Reason.isEmpty());
}

TEST_F(SourceReports, AnOutputThatCannotBeCreatedIsReportedAsSuch) {
  test::makeImage(p("good.png"), 20, 10);
  TConvertInfo info = test::perFileJob({p("good.png")}, {p("no/such/folder/o.png")}, ifPng);
  TPBImageManager manager(&ui, &ui);
  EXPECT_EQ(manager.ConvertImages(info).Converted, 0);
  ASSERT_EQ(ui.reports.size(), 1u);
  EXPECT_EQ(ui.reports.at(0).Outcome, SourceOutcome::CannotCreate);
  // CannotCreate is expected to be an outcome the prompter already showed to the user.
  EXPECT_TRUE(WasShownByPrompter(ui.reports.at(0).Outcome));
}

// A document holds the sources that reached it; an undecodable source is not reported as
// converted, also when no page at all was written.
TEST_F(SourceReports, OneDocumentRunsCountWhatTheDocumentHolds) {
  writeSources();
  // The GIF format is included, so one-document runs are not limited to PDF and TIFF.
  for (const TImageFormat format : {ifPdf, ifTiff, ifGif}) {
    SCOPED_TRACE(format);
    // The enum's integer value goes into the name, so each format writes its own document and no
    // pass overwrites another.
    const QString name = QStringLiteral("doc%1").arg(int(format));
    const QString ext = QStringLiteral(".") + TPBImageManager::GetFormatExt(format);

    ReportingInteraction mixed;
    TConvertInfo info =
        test::perFileJob({p("corrupt.jpg"), p("good.png"), p("notes.png")}, {}, format);
    info.InOneDoc = true;
    info.DesFolder = dir.path();
    info.EdtName = name;
    TPBImageManager manager(&mixed, &mixed);
    EXPECT_EQ(manager.ConvertImages(info).Converted, 1);
    ASSERT_EQ(mixed.reports.size(), 3u);
    EXPECT_EQ(mixed.reports.at(0).Outcome, SourceOutcome::Corrupt);
    EXPECT_EQ(mixed.reports.at(1).Outcome, SourceOutcome::Converted);
    // A converted source's only output is the shared document, not a file of its own.
    EXPECT_EQ(mixed.reports.at(1).Outputs, QStringList(p(name + ext)));
    EXPECT_EQ(mixed.reports.at(2).Outcome, SourceOutcome::Unsupported);

    ReportingInteraction none;
    TConvertInfo broken = test::perFileJob({p("corrupt.jpg"), p("notes.png")}, {}, format);
    broken.InOneDoc = true;
    broken.DesFolder = dir.path();
    broken.EdtName = name + QStringLiteral("_none");
    TPBImageManager second(&none, &none);
    // The count is not checked here. The test only requires that no document file exists and that
    // neither source counts as converted.
    second.ConvertImages(broken);
    EXPECT_FALSE(QFile::exists(p(name + QStringLiteral("_none") + ext)));
    ASSERT_EQ(none.reports.size(), 2u);
    for (const auto& [index, r] : none.reports) EXPECT_FALSE(IsConverted(r.Outcome)) << index;
  }
}

TEST_F(SourceReports, AnExistingDocumentKeptByTheSkipAnswerSkipsEverySource) {
  writeSources();
  test::writeBytes(p("kept.pdf"), "an old document");
  TConvertInfo info = test::perFileJob({p("good.png"), p("good2.png")}, {}, ifPdf);
  info.InOneDoc = true;
  info.DesFolder = dir.path();
  info.EdtName = "kept";
  // The skip answer to the same-name question keeps kept.pdf, and each source is then reported as
  // Skipped rather than left without a report.
  ui.setSameNameAnswer(mrSkip);
  TPBImageManager manager(&ui, &ui);
  manager.ConvertImages(info);
  ASSERT_EQ(ui.reports.size(), 2u);
  for (const auto& [index, r] : ui.reports) EXPECT_EQ(r.Outcome, SourceOutcome::Skipped) << index;
  EXPECT_EQ(test::fileBytes(p("kept.pdf")), QByteArray("an old document"));
}

TEST_F(SourceReports, ParallelRunsReportEverySourceWithItsIndexInTheJob) {
  writeSources();
  QDir().mkpath(p("out"));
  // corrupt.jpg and notes.png share out/x.png, and good.png appears twice with its second entry
  // skipped. Reports must still carry each source's own job index.
  TConvertInfo info = test::perFileJob(
      {p("good.png"), p("corrupt.jpg"), p("good2.png"), p("notes.png"), p("good.png")},
      {p("out/a.png"), p("out/x.png"), p("out/b.png"), p("out/x.png"), kSkipEntry}, ifPng);
  const ParallelRunResult run = ConvertImagesParallel(info, 2, ui, ui);
  // Two conversions: good.png to out/a.png and good2.png to out/b.png.
  EXPECT_EQ(run.Result.Converted, 2);
  ASSERT_EQ(ui.reports.size(), 5u);
  EXPECT_EQ(ui.reports.at(0).Outcome, SourceOutcome::Converted);
  EXPECT_EQ(ui.reports.at(0).Outputs, QStringList(p("out/a.png")));
  EXPECT_EQ(ui.reports.at(1).Outcome, SourceOutcome::Corrupt);
  EXPECT_EQ(ui.reports.at(2).Outputs, QStringList(p("out/b.png")));
  EXPECT_EQ(ui.reports.at(3).Outcome, SourceOutcome::Unsupported);
  EXPECT_EQ(ui.reports.at(3).Source, p("notes.png"));
  EXPECT_EQ(ui.reports.at(4).Outcome, SourceOutcome::Skipped);
}

TEST(MarkOverwrittenOutputs, OnlyTheLastWriterOfEveryOutputKeepsItsCount) {
  // The reports are deliberately out of index order. x.png is written by a (0), c (2) and f (5),
  // so f is the last writer. y.png is written by b (1) and d (3), so d is the last writer.
  std::vector<SourceReport> reports{
      {2, "c", {"x.png"}, SourceOutcome::Converted, {}},
      {0, "a", {"x.png"}, SourceOutcome::Converted, {}},
      {1, "b", {"y.png", "y(1).png"}, SourceOutcome::Converted, {}},
      {3, "d", {"y.png"}, SourceOutcome::Converted, {}},  // b keeps y(1).png
      {4, "e", {}, SourceOutcome::Corrupt, {}},
      {5, "f", {"x.png"}, SourceOutcome::Converted, {}},
  };
  MarkOverwrittenOutputs(reports);
  std::map<QString, SourceReport> bySource;
  for (const SourceReport& r : reports) bySource[r.Source] = r;
  // a and c lose x.png to f, and their reason ends with the name of the source that overwrote
  // them.
  EXPECT_EQ(bySource["a"].Outcome, SourceOutcome::Overwritten);
  EXPECT_EQ(bySource["c"].Outcome, SourceOutcome::Overwritten);
  EXPECT_TRUE(bySource["a"].Reason.endsWith(" f")) << bySource["a"].Reason.toStdString();
  EXPECT_TRUE(bySource["c"].Reason.endsWith(" f"));
  // b stays Converted because y(1).png is still its own, even though d overwrote y.png.
  EXPECT_EQ(bySource["b"].Outcome, SourceOutcome::Converted);
  EXPECT_EQ(bySource["d"].Outcome, SourceOutcome::Converted);
  EXPECT_EQ(bySource["e"].Outcome, SourceOutcome::Corrupt);
  EXPECT_EQ(bySource["f"].Outcome, SourceOutcome::Converted);
  // An overwritten source counts as skipped.
  EXPECT_TRUE(talvenor::IsSkipped(SourceOutcome::Overwritten));
}

}  // namespace
}  // namespace talvenor
