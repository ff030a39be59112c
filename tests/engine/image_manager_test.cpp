// Per-file runs of TPBImageManager on generated images, with scripted answers.
#include "image_manager.h"

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "deal_str.h"
#include "engine_fixtures.h"
#include "engine_texts.h"
#include "temp_dir.h"

namespace talvenor {
namespace {

using imaging::DocumentWriter;

// A scripted interaction that can also act inside processEvents (delete files, press Cancel).
class HookedInteraction : public ScriptedInteraction {
 public:
  // Runs after the base's own event handling, once for each processEvents call.
  std::function<void()> onEvents;
  void processEvents() override {
    // The base is called first, so its counting and cancel handling stay the same.
    ScriptedInteraction::processEvents();
    if (onEvents) onEvents();
  }
};

class PerFileRun : public ::testing::Test {
 protected:
  QString p(const QString& name) const { return dir.file(name); }
  TConvertInfo job(const QStringList& src, const QStringList& des, TImageFormat format = ifJpg) {
    return test::perFileJob(src, des, format);
  }
  TConvertReturnInfo run(TConvertInfo& info) { return manager.ConvertImages(info); }

  test::ScratchDir dir;
  HookedInteraction ui;
  TPBImageManager manager{&ui, &ui};
};

// The first page takes the destination name and the later pages get "(1)" and "(2)". The source
// counts once, and progress moves once.
TEST_F(PerFileRun, PagesOfAMultiPageSourceGetNumberedNamesAndCountOnce) {
  test::makePages(p("multi.tif"), DocumentWriter::Kind::Tiff, {{30, 20}, {30, 20}, {30, 20}});
  TConvertInfo info = job({p("multi.tif")}, {p("D.jpg")});
  const TConvertReturnInfo r = run(info);
  EXPECT_EQ(r.Converted, 1);
  EXPECT_EQ(r.Total, 1);
  EXPECT_EQ(test::filesIn(dir.path()), QStringList({"D(1).jpg", "D(2).jpg", "D.jpg", "multi.tif"}));
  EXPECT_EQ(ui.steps(), 1);
  EXPECT_TRUE(ui.records().empty());
  // The destination list is empty after the run.
  EXPECT_TRUE(info.DesFiles.isEmpty()) << "a per-file run releases its destination list";
}

// When the destination name is already taken, numbering starts at (0) and the existing file is not
// touched.
TEST_F(PerFileRun, PagesNumberFromZeroWhenTheDestinationExistedAndLeaveItAlone) {
  test::makePages(p("multi.tif"), DocumentWriter::Kind::Tiff, {{30, 20}, {30, 20}, {30, 20}});
  test::writeBytes(p("D.jpg"), "old contents");
  TConvertInfo info = job({p("multi.tif")}, {p("D.jpg")});
  EXPECT_EQ(run(info).Converted, 1);
  EXPECT_EQ(test::filesIn(dir.path()),
            QStringList({"D(0).jpg", "D(1).jpg", "D(2).jpg", "D.jpg", "multi.tif"}));
  EXPECT_EQ(test::fileBytes(p("D.jpg")), QByteArray("old contents"));
}

// Page files obey the same-name rules of every output: an unrelated file on disk and the names
// other sources of the run were given are never replaced without the same-name answer saying so.
TEST_F(PerFileRun, PageNamesGoThroughTheSameNameRules) {
  struct Case {
    const char* name;
    int choice;
    bool otherSources;     // x(1).png and x(2).png are sources of the run too
    QStringList expected;  // files of the folder out/
    int questions;
  };
  // In the rename cases, page 1 of x.tif goes to x(1)_001.png. Skip writes no page 1, and
  // overwrite replaces the unrelated file with page 1 (24 x 18).
  const Case cases[] = {
      {"existing file, rename",
       mrRename,
       false,
       {"x(1).png", "x(1)_001.png", "x(2).png", "x.png"},
       1},
      {"existing file, skip", mrSkip, false, {"x(1).png", "x(2).png", "x.png"}, 1},
      {"existing file, overwrite", mrOverwrite, false, {"x(1).png", "x(2).png", "x.png"}, 1},
      {"other sources, rename",
       mrRename,
       true,
       {"x(1).png", "x(1)_001.png", "x(2).png", "x(2)_001.png", "x.png"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir scratch;
    const auto at = [&](const QString& name) { return scratch.file(name); };
    QDir(scratch.path()).mkdir(QStringLiteral("out"));
    test::makePages(at("x.tif"), DocumentWriter::Kind::Tiff, {{30, 20}, {24, 18}, {16, 40}});
    QStringList src{at("x.tif")};
    QStringList des{at("out/x.png")};
    // x(1).png and x(2).png are the destinations of later sources, so the pages of x.tif meet
    // names that are already reserved even though those files are not yet written.
    if (c.otherSources) {
      test::makeImage(at("x(1).png"), 11, 11);
      test::makeImage(at("x(2).png"), 12, 12);
      src << at("x(1).png") << at("x(2).png");
      des << at("out/x(1).png") << at("out/x(2).png");
    } else {
      test::writeBytes(at("out/x(1).png"), "unrelated");
    }
    HookedInteraction answers;
    answers.setSameNameAnswer(c.choice);
    TPBImageManager engine{&answers, &answers};
    TConvertInfo info = test::perFileJob(src, des, ifPng);
    const TConvertReturnInfo r = engine.ConvertImages(info);
    // One conversion is counted per source, whatever the pages and answers.
    EXPECT_EQ(r.Converted, src.size());
    EXPECT_EQ(test::filesIn(at("out")), c.expected);
    int questions = 0;
    for (const auto& record : answers.records()) questions += record.SameName ? 1 : 0;
    EXPECT_EQ(questions, c.questions);
    if (c.otherSources) {
      EXPECT_EQ(test::imageSize(at("out/x(1).png")), QSize(11, 11));
      EXPECT_EQ(test::imageSize(at("out/x(2).png")), QSize(12, 12));
      // The other sources keep their own outputs (11 x 11 and 12 x 12). Page 1 of x.tif, 24 x 18,
      // went to the renamed file.
      EXPECT_EQ(test::imageSize(at("out/x(1)_001.png")), QSize(24, 18));
    } else if (c.choice == mrOverwrite) {
      EXPECT_EQ(test::imageSize(at("out/x(1).png")), QSize(24, 18));
    } else {
      EXPECT_EQ(test::fileBytes(at("out/x(1).png")), QByteArray("unrelated"));
    }
  }
}

// Every output goes through the size check, also without a resize: a border that makes the
// picture larger than one image may hold ends the run with its reason, without asking and
// without drawing it.
TEST_F(PerFileRun, BordersBeyondWhatAnImageHoldsAreRefusedWithTheirReason) {
  for (const bool percent : {false, true}) {
    SCOPED_TRACE(percent ? "percent" : "pixels");
    test::ScratchDir scratch;
    test::makeImage(scratch.file("a.png"), 100, 80);
    HookedInteraction answers;
    TPBImageManager engine{&answers, &answers};
    TConvertInfo info = test::perFileJob({scratch.file("a.png")}, {scratch.file("a.jpg")}, ifJpg);
    info.PBorder = TBorderInfo{};
    info.PBorder->ApplyBorder = true;
    info.PBorder->BorderMethod = percent ? 1 : 0;
    // 20000 pixels on each side makes a 100 x 80 image at least 40100 pixels wide. The percent
    // case uses 100000 per side.
    const int side = percent ? 100000 : 20000;
    info.PBorder->Left = info.PBorder->Right = info.PBorder->Top = info.PBorder->Bottom = side;
    EXPECT_EQ(engine.ConvertImages(info).Converted, 0);
    EXPECT_TRUE(engine.lastError().startsWith("output too large: "))
        << engine.lastError().toStdString();
    // The refusal comes without the size question, which is kept for sizes the user may accept.
    EXPECT_TRUE(answers.recordsWithId(MessageId::SizeExceeded).empty());
    EXPECT_FALSE(QFileInfo::exists(scratch.file("a.jpg")));
  }
}

TEST_F(PerFileRun, SkipEntriesCountInTotalOnly) {
  for (const char* name : {"a.png", "b.png", "c.png"}) test::makeImage(p(name), 20, 10);
  // The skip entry stands in for a destination. Its source counts in the total but is neither
  // converted nor stepped.
  TConvertInfo info =
      job({p("a.png"), p("b.png"), p("c.png")}, {p("a.jpg"), kSkipEntry, p("c.jpg")});
  const TConvertReturnInfo r = run(info);
  EXPECT_EQ(r.Converted, 2);
  EXPECT_EQ(r.Total, 3);
  EXPECT_EQ(ui.steps(), 2);
  EXPECT_TRUE(ui.records().empty());
  EXPECT_FALSE(QFile::exists(p("b.jpg")));
  EXPECT_TRUE(QFile::exists(p("c.jpg")));
}

TEST_F(PerFileRun, EmptyDestinationListConvertsNothingAndShowsNothing) {
  test::makeImage(p("a.png"), 20, 10);
  TConvertInfo info = job({p("a.png")}, {});
  const TConvertReturnInfo r = run(info);
  EXPECT_EQ(r.Converted, 0);
  EXPECT_EQ(r.Total, 0);
  // With no destinations the run neither starts the progress window nor shows anything.
  EXPECT_EQ(ui.begins(), 0);
  EXPECT_TRUE(ui.records().empty());
}

TEST_F(PerFileRun, MissingSourcesBeforeTheRun) {
  struct Case {
    const char* name;
    int answer;
    int converted, total;
    QStringList outputs;
  };
  const Case cases[] = {
      {"OK drops every missing source", mrOk, 2, 4, {"a.jpg", "c.jpg"}},
      {"Cancel converts nothing", mrCancel, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir local;
    const auto f = [&](const char* n) { return local.file(QString::fromLatin1(n)); };
    test::makeImage(f("a.png"), 20, 10);
    test::makeImage(f("c.png"), 20, 10, Qt::blue);
    ScriptedInteraction script;
    script.setAnswer(MessageId::SourceMissingBeforeRun, c.answer);
    TPBImageManager engine(&script, &script);
    TConvertInfo info = job({f("a.png"), f("gone1.png"), f("c.png"), f("gone2.png")},
                            {f("a.jpg"), f("gone1.jpg"), f("c.jpg"), f("gone2.jpg")});
    const TConvertReturnInfo r = engine.ConvertImages(info);
    EXPECT_EQ(r.Converted, c.converted);
    EXPECT_EQ(r.Total, c.total);
    // One question, whatever the number of missing sources.
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].Text, texts::kSourceMissingBeforeRun);
    EXPECT_EQ(script.records()[0].Kind, MessageKind::Error);
    QStringList outputs = test::filesIn(local.path()).filter(QStringLiteral(".jpg"));
    EXPECT_EQ(outputs, c.outputs);
  }
}

TEST_F(PerFileRun, DroppedSourcesTakeTheirWatermarkLinesWithThem) {
  test::makeImage(p("a.png"), 20, 10);
  TConvertInfo info = job({p("gone.png"), p("a.png")}, {p("gone.jpg"), p("a.jpg")});
  info.PWMInfo.emplace();
  info.PWMInfo->TwmInfo.emplace();
  info.PWMInfo->TwmInfo->TextInfo.WarterMarkList = {{"for gone"}, {"for a"}};
  ui.setAnswer(MessageId::SourceMissingBeforeRun, mrOk);
  run(info);
  // Dropping the missing source also drops its watermark line, so the lines stay matched to the
  // sources by index.
  ASSERT_EQ(info.SrcFiles, QStringList{p("a.png")});
  ASSERT_EQ(info.PWMInfo->TwmInfo->TextInfo.WarterMarkList.size(), 1u);
  EXPECT_EQ(info.PWMInfo->TwmInfo->TextInfo.WarterMarkList[0], QStringList{"for a"});
}

TEST_F(PerFileRun, SourcesThatDisappearDuringTheRun) {
  struct Case {
    const char* name;
    int answer;
    int converted;
    int questions;
  };
  // Sources: a, b, c, d; b and c vanish once the run has started.
  const Case cases[] = {
      {"Yes skips it and later missing sources silently", mrYes, 2, 1},
      {"No ends the run", mrNo, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir local;
    QStringList src, des;
    for (const char* n : {"a", "b", "c", "d"}) {
      src << local.file(QString::fromLatin1(n) + ".png");
      des << local.file(QString::fromLatin1(n) + ".jpg");
      test::makeImage(src.back(), 20, 10);
    }
    HookedInteraction script;
    script.setAnswer(MessageId::SourceMissingDuringRun, c.answer);
    // Runs on every processEvents call. Removing a file that is already gone fails quietly, so
    // repeated calls do no harm.
    script.onEvents = [&] {
      QFile::remove(src[1]);
      QFile::remove(src[2]);
    };
    TPBImageManager engine(&script, &script);
    TConvertInfo info = job(src, des);
    const TConvertReturnInfo r = engine.ConvertImages(info);
    // Yes skips b, asks nothing about c and converts a and d. No ends the run after a. The total
    // stays 4 either way.
    EXPECT_EQ(r.Converted, c.converted);
    EXPECT_EQ(r.Total, 4);
    const auto asked = script.recordsWithId(MessageId::SourceMissingDuringRun);
    ASSERT_EQ(static_cast<int>(asked.size()), c.questions);
    EXPECT_EQ(asked[0].Text, texts::kSourceMissingDuringRun);
    EXPECT_EQ(asked[0].Kind, MessageKind::Warning);
    EXPECT_EQ(QFile::exists(des[3]), c.answer == mrYes);
  }
}

TEST_F(PerFileRun, SourcesAreReadByContentNotByExtension) {
  test::makeImage(p("photo.jpg"), 24, 16);
  // The file is a JPEG with a .png name, so the run must detect the format from its bytes.
  ASSERT_TRUE(QFile::rename(p("photo.jpg"), p("photo.png")));
  TConvertInfo info = job({p("photo.png")}, {p("out.bmp")}, ifBmp);
  EXPECT_EQ(run(info).Converted, 1);
  EXPECT_EQ(test::imageSize(p("out.bmp")), QSize(24, 16));
}

TEST_F(PerFileRun, UnreadableSourcesAreSkippedAndOnlyUnopenableOnesReported) {
  // Has a JPEG header but no image data. It is skipped without a message, unlike the folder, which
  // is reported.
  test::writeBytes(p("corrupt.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));  // exists, but cannot be opened as a file
  test::makeImage(p("good.png"), 20, 10);
  TConvertInfo info = job({p("corrupt.jpg"), p("folder.jpg"), p("good.png")},
                          {p("o1.png"), p("o2.png"), p("o3.png")}, ifPng);
  const TConvertReturnInfo r = run(info);
  EXPECT_EQ(r.Converted, 1);
  EXPECT_EQ(r.Total, 3);
  // Only the readable source steps the progress.
  EXPECT_EQ(ui.steps(), 1);
  ASSERT_EQ(ui.records().size(), 1u);
  EXPECT_EQ(ui.records()[0].Id, MessageId::CannotOpen);
  EXPECT_EQ(ui.records()[0].Text, texts::kCannotOpen + p("folder.jpg"));
  EXPECT_EQ(ui.records()[0].Kind, MessageKind::Error);
  EXPECT_FALSE(QFile::exists(p("o1.png")));
  EXPECT_TRUE(QFile::exists(p("o3.png")));
}

TEST_F(PerFileRun, UncreatableOutputIsReportedAndTheRunGoesOn) {
  test::makeImage(p("a.png"), 20, 10);
  test::makeImage(p("b.png"), 20, 10);
  const QString nowhere = p("no/such/folder/a.jpg");
  TConvertInfo info = job({p("a.png"), p("b.png")}, {nowhere, p("b.jpg")});
  // The failed destination is reported, and the next source is still written.
  EXPECT_EQ(run(info).Converted, 1);
  ASSERT_EQ(ui.records().size(), 1u);
  EXPECT_EQ(ui.records()[0].Text, texts::kCannotCreate + nowhere);
  EXPECT_TRUE(QFile::exists(p("b.jpg")));
}

TEST_F(PerFileRun, UncreatablePagesAreReportedUnderTheSourcesDestination) {
  test::makePages(p("three.tif"), imaging::DocumentWriter::Kind::Tiff,
                  {QSize(20, 10), QSize(20, 10), QSize(20, 10)});
  const QString nowhere = p("no/such/folder/D.jpg");
  TConvertInfo info = job({p("three.tif")}, {nowhere});
  run(info);
  // Each of the three pages gives its own message. Each message names the source's destination,
  // not a numbered page name.
  ASSERT_EQ(ui.records().size(), 3u);  // one message per page, each naming the destination
  for (const auto& record : ui.records()) EXPECT_EQ(record.Text, texts::kCannotCreate + nowhere);
}

TEST_F(PerFileRun, CancelInTheProgressWindowStopsAfterTheCountedSources) {
  QStringList src, des;
  for (int i = 0; i < 10; ++i) {
    src << p(QStringLiteral("s%1.png").arg(i));
    des << p(QStringLiteral("s%1.jpg").arg(i));
    test::makeImage(src.back(), 16, 16);
  }
  ui.setCancelAfter(2);
  TConvertInfo info = job(src, des);
  const TConvertReturnInfo r = run(info);
  // Cancel after two steps leaves two outputs of ten. Output index 2 is not checked either way.
  EXPECT_EQ(r.Converted, 2);
  EXPECT_EQ(r.Total, 10);
  EXPECT_TRUE(QFile::exists(des[1]));
  for (int i = 3; i < 10; ++i) EXPECT_FALSE(QFile::exists(des[i])) << i;
  EXPECT_EQ(ui.begins(), 1);
  EXPECT_EQ(ui.ends(), 1);
  EXPECT_EQ(ui.beginText(), texts::kConverting);
  // The progress window is opened once, with the converting text and the full source count.
  EXPECT_EQ(ui.beginCount(), 10);
}

TEST_F(PerFileRun, CancelledWriteLeavesTheOldDestinationAndNoTemporaryFile) {
  test::makeImage(p("big.png"), 600, 600);
  ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
  test::writeBytes(p("out/big.jpg"), "previous output");
  // Press Cancel while the output is being written.
  ui.onEvents = [&] {
    // Cancel is pressed only while the manager reports it is converting, so it lands during the
    // write.
    if (manager.status() == msConvert) ui.setCancelAfter(0);
  };
  TConvertInfo info = job({p("big.png")}, {p("out/big.jpg")});
  const TConvertReturnInfo r = run(info);
  EXPECT_EQ(r.Converted, 0);
  // The earlier output keeps its bytes, and no other file is left in the folder.
  EXPECT_EQ(test::fileBytes(p("out/big.jpg")), QByteArray("previous output"));
  EXPECT_EQ(test::filesIn(p("out")), QStringList{"big.jpg"});
  // After the cancelled run the manager is back to idle.
  EXPECT_EQ(manager.status(), msIdle);
}

TEST_F(PerFileRun, SizeWarningIsAskedForEveryOversizedImage) {
  struct Case {
    const char* name;
    int answer;
    int converted;
    int questions;
  };
  // OK asks again for every oversized image. Cancel ends the run at the first question.
  const Case cases[] = {{"OK converts each", mrOk, 2, 2}, {"Cancel ends the run", mrCancel, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir local;
    test::makeImage(local.file("a.png"), 10, 10);
    test::makeImage(local.file("b.png"), 10, 10);
    ScriptedInteraction script;
    script.setAnswer(MessageId::SizeExceeded, c.answer);
    TPBImageManager engine(&script, &script);
    TConvertInfo info =
        job({local.file("a.png"), local.file("b.png")}, {local.file("a.jpg"), local.file("b.jpg")});
    TResizeInfo resize;
    resize.ResizeType = rtBySize;
    TBySizeInfo bySize;
    // Stretching to 12000 x 8 is expected to trip the size question.
    bySize.Width = 12000;
    bySize.Height = 8;
    bySize.Rule = 1;  // stretch
    resize.PInfo = bySize;
    info.PSizeInfo = resize;
    const TConvertReturnInfo r = engine.ConvertImages(info);
    EXPECT_EQ(r.Converted, c.converted);
    const auto asked = script.recordsWithId(MessageId::SizeExceeded);
    ASSERT_EQ(static_cast<int>(asked.size()), c.questions);
    EXPECT_EQ(asked[0].Text, texts::kSizeExceeded);
    EXPECT_EQ(asked[0].Kind, MessageKind::Warning);
    EXPECT_EQ(QFile::exists(local.file("a.jpg")), c.answer == mrOk);
  }
}

TEST_F(PerFileRun, TheSourceItselfCanBeTheDestination) {
  test::makeImage(p("a.png"), 40, 30);
  TConvertInfo info = job({p("a.png")}, {p("a.png")}, ifPng);
  TResizeInfo resize;
  resize.ResizeType = rtByPercent;
  // At 50 percent, 40 x 30 becomes 20 x 15. The file is written in place, and no other file
  // remains.
  resize.PInfo = TByPercentInfo{50, 1};
  info.PSizeInfo = resize;
  EXPECT_EQ(run(info).Converted, 1);
  EXPECT_EQ(test::imageSize(p("a.png")), QSize(20, 15));
  EXPECT_EQ(test::filesIn(dir.path()), QStringList{"a.png"});
}

TEST_F(PerFileRun, MiniModeAdvancesTheCallersBarAndLabel) {
  test::makeImage(p("a.png"), 20, 10);
  test::makeImage(p("b.png"), 20, 10);
  // The label width decides where the label is wrapped. The expected label is built with the same
  // width function and a width of 140.
  ui.setMiniLabelWidth(140);
  TConvertInfo info = job({p("a.png"), p("b.png")}, {p("a.jpg"), p("b.jpg")});
  info.ConvertMode = cmMiniMode;
  EXPECT_EQ(run(info).Converted, 2);
  // Mini mode opens no progress window. It advances the caller's bar once per source.
  EXPECT_EQ(ui.begins(), 0);
  EXPECT_EQ(ui.miniSteps(), 2);
  ASSERT_EQ(ui.miniLabels().size(), 2);
  const QString expected = DealStr(
      texts::kConvertingLabel + p("b.png"), [&](const QString& s) { return ui.textWidth(s); }, 140);
  EXPECT_EQ(ui.miniLabels()[1], expected);
  EXPECT_TRUE(expected.contains(QStringLiteral("\r\n")));
}

// The mini window's Cancel stops the run like the progress window's: no further source, no
// half-written output.
TEST(MiniModeRun, StopsWhenTheCallersWindowIsCancelled) {
  struct CancelAfterFirst : ScriptedInteraction {
    // Reports Cancel as soon as the first mini step is taken.
    bool isCancelled() const override { return miniSteps() >= 1; }
  } ui;
  test::ScratchDir dir;
  QStringList src, des;
  for (const char* n : {"a", "b", "c"}) {
    test::makeImage(dir.file(QString::fromLatin1(n) + ".png"), 20, 10);
    src << dir.file(QString::fromLatin1(n) + ".png");
    des << dir.file(QString::fromLatin1(n) + ".jpg");
  }
  TConvertInfo info = test::perFileJob(src, des, ifJpg);
  info.ConvertMode = cmMiniMode;
  TPBImageManager manager(&ui, &ui);
  // The source during which Cancel came is written, and counts: the count follows the files.
  EXPECT_EQ(manager.ConvertImages(info).Converted, 1);
  EXPECT_EQ(ui.miniSteps(), 1);
  EXPECT_EQ(test::filesIn(dir.path()), (QStringList{"a.jpg", "a.png", "b.png", "c.png"}));
}

}  // namespace
}  // namespace talvenor
