// Why a source failed: the engine's optional diagnostics for sources it skips without a message.
#include <vector>

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "engine_texts.h"
#include "image_manager.h"
#include "job_assembly_parallel.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using imaging::DocumentWriter;

struct Failure {
  int Index = -1;
  QString Path;
  QString Reason;
  bool OnOtherThread = false;
};

// Scripted answers that also record the diagnostics and the thread they arrive on.
class DiagnosedInteraction : public ScriptedInteraction {
 public:
  void sourceFailed(int index, const QString& path, const QString& reason) override {
    failures.push_back({index, path, reason, QThread::currentThread() != m_caller});
  }
  std::vector<Failure> failures;

 private:
  const QThread* m_caller = QThread::currentThread();
};

// A JPEG that stops after its first bytes, and a file that is no image at all.
void writeDamagedSources(const test::ScratchDir& dir) {
  test::writeBytes(dir.file("corrupt.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG"));
  test::writeBytes(dir.file("notes.png"), "just some text, no picture in here");
}

class SourceDiagnostics : public ::testing::Test {
 protected:
  QString p(const QString& name) const { return dir.file(name); }
  TConvertInfo job(const QStringList& src, const QStringList& des, TImageFormat format = ifPng) {
    return test::perFileJob(src, des, format);
  }

  test::ScratchDir dir;
  DiagnosedInteraction ui;
};

TEST_F(SourceDiagnostics, UndecodableSourcesTellWhyAndStillShowNoMessage) {
  writeDamagedSources(dir);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));  // unopenable: a message box, no diagnosis
  test::makeImage(p("good.png"), 20, 10);
  TConvertInfo info = job({p("corrupt.jpg"), p("folder.jpg"), p("notes.png"), p("good.png")},
                          {p("o1.png"), p("o2.png"), p("o3.png"), p("o4.png")});
  TPBImageManager manager(&ui, &ui);
  EXPECT_EQ(manager.ConvertImages(info).Converted, 1);

  ASSERT_EQ(ui.records().size(), 1u);
  EXPECT_EQ(ui.records()[0].Id, MessageId::CannotOpen);
  ASSERT_EQ(ui.failures.size(), 2u);
  EXPECT_EQ(ui.failures[0].Index, 0);
  EXPECT_EQ(ui.failures[0].Path, p("corrupt.jpg"));
  EXPECT_TRUE(ui.failures[0].Reason.startsWith("corrupt or truncated image: "))
      << ui.failures[0].Reason.toStdString();
  EXPECT_GT(ui.failures[0].Reason.size(), QString("corrupt or truncated image: ").size())
      << "the library's own words follow";
  EXPECT_EQ(ui.failures[1].Index, 2);
  EXPECT_EQ(ui.failures[1].Path, p("notes.png"));
  EXPECT_FALSE(ui.failures[1].Reason.isEmpty());
  EXPECT_TRUE(QFile::exists(p("o4.png")));
}

TEST_F(SourceDiagnostics, WithoutADiagnosingSinkTheRunIsUnchanged) {
  writeDamagedSources(dir);
  test::makeImage(p("good.png"), 20, 10);
  ScriptedInteraction plain;  // the default sourceFailed ignores the report
  TConvertInfo info = job({p("corrupt.jpg"), p("good.png")}, {p("o1.png"), p("o2.png")});
  TPBImageManager manager(&plain, &plain);
  EXPECT_EQ(manager.ConvertImages(info).Converted, 1);
  EXPECT_TRUE(plain.records().empty());
  EXPECT_EQ(plain.steps(), 1);
  EXPECT_TRUE(manager.lastError().isEmpty());
}

TEST_F(SourceDiagnostics, DamagedSourcesOfADocumentTellWhyAndTheDocumentIsWritten) {
  for (const auto kind : {DocumentWriter::Kind::Pdf, DocumentWriter::Kind::Tiff}) {
    DiagnosedInteraction docUi;
    writeDamagedSources(dir);
    test::makeImage(p("good.png"), 20, 10);
    TConvertInfo info = job({p("good.png"), p("corrupt.jpg")}, {});
    info.Format = kind == DocumentWriter::Kind::Pdf ? ifPdf : ifTiff;
    info.InOneDoc = true;
    info.DesFolder = dir.path();
    info.EdtName = kind == DocumentWriter::Kind::Pdf ? "doc_pdf" : "doc_tif";
    TPBImageManager manager(&docUi, &docUi);
    EXPECT_EQ(manager.ConvertImages(info).Converted, 1);
    EXPECT_TRUE(docUi.records().empty());
    ASSERT_EQ(docUi.failures.size(), 1u);
    EXPECT_EQ(docUi.failures[0].Index, 1);
    EXPECT_EQ(docUi.failures[0].Path, p("corrupt.jpg"));
    EXPECT_TRUE(docUi.failures[0].Reason.startsWith("corrupt or truncated image"));
  }
  EXPECT_TRUE(QFile::exists(p("doc_pdf.pdf")));
  EXPECT_TRUE(QFile::exists(p("doc_tif.tif")));
}

// Workers hand the report to the calling thread, with the source's index in the whole job even
// when its unit shares an output name with another source and a missing source was dropped.
TEST_F(SourceDiagnostics, ParallelRunsReportOnTheCallingThreadWithTheJobsIndex) {
  writeDamagedSources(dir);
  for (const char* name : {"a.png", "b.png", "c.png", "gone.png"}) test::makeImage(p(name), 16, 12);
  QDir().mkpath(p("out"));
  // gone.png, corrupt.jpg and c.png all write out/x.png: one unit, in list order.
  TConvertInfo info =
      job({p("a.png"), p("gone.png"), p("b.png"), p("corrupt.jpg"), p("notes.png"), p("c.png")},
          {p("out/a.png"), p("out/x.png"), p("out/b.png"), p("out/x.png"), p("out/n.png"),
           p("out/x.png")});
  QFile::remove(p("gone.png"));
  const ParallelRunResult run = ConvertImagesParallel(info, 2, ui, ui);
  EXPECT_EQ(run.Result.Converted, 3);
  ASSERT_EQ(ui.failures.size(), 2u);
  std::vector<std::pair<int, QString>> seen;
  for (const Failure& f : ui.failures) {
    EXPECT_FALSE(f.OnOtherThread);
    EXPECT_FALSE(f.Reason.isEmpty());
    seen.emplace_back(f.Index, f.Path);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen,
            (std::vector<std::pair<int, QString>>{{3, p("corrupt.jpg")}, {4, p("notes.png")}}));
}

}  // namespace
}  // namespace talvenor
