// TPBImageManager: the conversion engine object.
//
// ConvertImages runs one job (records.h): it drops missing sources after asking, then converts
// every source into its own output file, or gathers all sources into one PDF, TIFF or GIF
// document. Each source (each page of a TIFF or GIF source) is loaded into the one working image,
// checked against the 9999 x 9999 output limit, run through the per-image pipeline
// (ProcessImage) and written. Questions and messages go to the Prompter, progress to the
// ProgressSink; both are lent by the owner and must outlive the runs (without them the engine
// answers every question with its safe answer and reports progress nowhere).
//
// Results: per-file runs count converted sources against ImageCount; a one-document run counts
// as one image (Converted 1 once the sources were worked through, Total 0 when cancelled).
// Expected failures (unreadable sources, uncreatable outputs) are reported through the Prompter
// and skipped; sources that fail without a message (undecodable, too large, a failed write) are
// skipped with their reason passed to ProgressSink::sourceFailed. Every source the run gets to
// is reported with its outcome through ProgressSink::sourceDone. An imaging error inside the
// pipeline ends the run, which is then cleaned up, and its text is kept in lastError().
// Nothing throws.
//
// Single-threaded: call from one thread; no re-entry while a run is going on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSet>
#include <QString>

#include "border_manager.h"
#include "document_writers.h"
#include "imaging.h"
#include "progress.h"
#include "prompter.h"
#include "records.h"
#include "watermark_step.h"
#include "work_image.h"

namespace talvenor {

class ScriptedInteraction;

// Steps of ProcessImage, one bit each, run in this order.
enum PipelineStep : std::uint8_t {
  psResample = 0x01,
  psCorrection = 0x02,
  psBorder = 0x04,
  psResize = 0x08,
  psRotate = 0x10,
  psWatermark = 0x20,
  psCrop = 0x40,
  psFormat = 0x80,
};
constexpr std::uint8_t kAllSteps = 0xFF;
constexpr std::uint8_t kPdfSteps = 0xF6;  // PDF pages are neither resampled nor padded

// Output sizes above this (either side) trigger the size warning.
constexpr int kMaxOutputSide = 9999;

class TPBImageManager {
 public:
  // Fractions of the final canvas width (x) and height (y) that are padding, not picture.
  struct BlankScale {
    float x = 0;
    float y = 0;
  };

  explicit TPBImageManager(Prompter* prompter = nullptr, ProgressSink* progress = nullptr);
  ~TPBImageManager();
  TPBImageManager(const TPBImageManager&) = delete;
  TPBImageManager& operator=(const TPBImageManager&) = delete;

  void setPrompter(Prompter* prompter);
  void setProgressSink(ProgressSink* progress);

  // Stores the skin file name (when the file exists) for the windows the run opens.
  bool Initialize(const QString& SkinName);
  void SetSkinName(const QString& Value);
  QString skinName() const { return FSkinName; }
  bool Shutdown() { return true; }

  // Runs the job. May drop missing sources from Info (after asking), sets TextInfo.Count of its
  // text watermark, rewrites the icon SizeMask with AutoSizes, and empties DesFiles of a
  // per-file job when it ends.
  TConvertReturnInfo ConvertImages(TConvertInfo& Info);

  // File extension of a format, lower case, without dot; empty for an unknown value.
  static QString GetFormatExt(TImageFormat Format);

  // Appends icon entries (bits, size) for each size bit of mask, 256 down to 16, at the first
  // free entry of the table (at most 16 entries), then an end entry (0, 0) when there is room.
  static void AddIconSizes(std::vector<imaging::IconEntry>& table, std::uint8_t mask, int bits);
  // The icon SizeMask AutoSizes chooses for a width x height image: 16 always, and every larger
  // size up to 256 that the image reaches on its longer side.
  static std::uint8_t AutoIconSizeMask(int width, int height);

  // The per-image pipeline on the working image: the steps of `mask`, for source `index` of the
  // job. Returns the first imaging error (the run ends on it).
  imaging::ImageError ProcessImage(std::uint8_t mask, int index, TConvertInfo& job);
  // Step 8: fills the working image's write parameters from the job's format record.
  void ProcFormat(TConvertInfo& job);

  // Progress callback of reading and writing: lets events run, false (abort) once the
  // conversion's progress window has been cancelled.
  bool IOProgress(int percent);

  // ---- State, for the owner and tests ----
  imaging::WorkImage& workImage() { return FIevt; }
  BlankScale blankScale() const { return FBlankScale; }
  TManagerStatus status() const { return FStatus; }
  WatermarkStep& watermarkStep() { return FWatermark; }
  // The error that ended the last run early, or empty.
  QString lastError() const { return m_lastError; }

 private:
  void CheckSourceFiles(TConvertInfo& Info);
  void ConvertFiles(TConvertInfo& Info, TConvertReturnInfo& result);
  void ConvertInOneDocument(TConvertInfo& Info, TConvertReturnInfo& result);
  void ConvertToDocument(imaging::DocumentWriter::Kind kind, TConvertInfo& Info,
                         TConvertReturnInfo& result);

  // What became of one page handed to the page loop's writer.
  enum class PageWrite { Written, Skipped, EndRun, Cancelled };
  // How the page loop ended: it went through every source, it was cancelled (the window's
  // Cancel, or an aborted read or write), or it was ended (a refused size, a failed pipeline,
  // a missing source the user does not skip).
  enum class RunEnd { Completed, Cancelled, Ended };
  struct PageLoop {
    // Per-file runs: the destination of each source (kSkipEntry skips it). One-document runs:
    // null, every source is visited.
    const QStringList* destinations = nullptr;
    // The job's resize, done by the reader while decoding where it can; null: decode whole.
    const TResizeInfo* resampleOnLoad = nullptr;
    // Camera raw files are decoded with the per-file run's raw settings.
    bool rawSettings = false;
    std::uint8_t steps = kAllSteps;
    // Writes the processed working image: page `page` of multi-page source `index`, or -1 for a
    // single image (file src, destination des, empty for documents).
    // The source's report gets what was written and the first thing that went wrong.
    std::function<PageWrite(int index, const QString& src, const QString& des, int page,
                            SourceReport& report)>
        write;
    // How each source visited ended (skipped and missing ones too); unset: ReportSource.
    std::function<void(SourceReport&& report)> sourceEnded;
  };
  struct LoopResult {
    RunEnd end = RunEnd::Completed;
    int sourcesWritten = 0;  // sources with at least one page written, counted once stepped
  };
  // The one loop of every run: each source (each page of a TIFF or GIF source) is loaded, its
  // output size checked, run through the pipeline and handed to loop.write; progress steps
  // once per source that gave a page.
  LoopResult RunPageLoop(TConvertInfo& Info, const PageLoop& loop);
  // Opens the progress window of a run in normal mode and closes it when the run's scope ends.
  class ProgressWindowScope {
   public:
    ProgressWindowScope(TPBImageManager& owner, int count);
    ~ProgressWindowScope();
    ProgressWindowScope(const ProgressWindowScope&) = delete;
    ProgressWindowScope& operator=(const ProgressWindowScope&) = delete;

   private:
    TPBImageManager& m_owner;
  };
  // The manager reads msConvert while a page is being written.
  class ConvertStatusScope {
   public:
    explicit ConvertStatusScope(TPBImageManager& owner) : m_owner(owner) {
      m_owner.FStatus = msConvert;
    }
    ~ConvertStatusScope() { m_owner.FStatus = msIdle; }
    ConvertStatusScope(const ConvertStatusScope&) = delete;
    ConvertStatusScope& operator=(const ConvertStatusScope&) = delete;

   private:
    TPBImageManager& m_owner;
  };

  // The file for page `page` of a multi-page source whose destination is des (source `index`):
  // des for the first page of a fresh destination, else folder/base(page).ext. A page file that
  // exists, or that is a name the run gives to another output, is settled by the same-name
  // question like every output name. Returns the path, kSkipEntry, or empty when the run ends.
  QString PageFileName(const QStringList& destinations, int index, int page);
  // The output size of the loaded page: Ok; Refused (with its reason; the run ends) when it
  // exceeds what one image may hold; EndRun when it exceeds kMaxOutputSide and the user cancels
  // at the warning.
  enum class SizeCheck { Ok, Refused, EndRun };
  SizeCheck CheckOutputSize(const TConvertInfo& Info, QString* reason);
  void FitCanvasToFrame(const TResizeInfo* PSizeInfo);
  // Asks about a missing source during a run; false when the run is to end.
  bool ContinueAfterMissingSource();
  // Loads page `page` of src into the working image and reports an unopenable file. With
  // `resample` (the job's resize; the caller then runs ResampleImage first) the reader may
  // reduce the pixels while decoding. Returns ok, or the error (CannotOpen was already shown).
  imaging::ImageError LoadSource(const QString& src, int page, bool rawOptions,
                                 const TResizeInfo* resample = nullptr);
  void ShowNotice(MessageId id, const QString& text);
  // Tells the progress sink's diagnostics why source `index` (file src) failed to load, unless
  // a message box already said so (CannotOpen) or the user aborted.
  void ReportLoadFailure(int index, const QString& src, const imaging::ImageError& err);
  // The same for a write that failed for another reason than an uncreatable output.
  void ReportWriteFailure(int index, const QString& src, const imaging::ImageError& err);
  // The outcome and the reason in plain words of a failed load or write.
  static SourceOutcome OutcomeOf(const imaging::ImageError& err);
  static QString LoadFailureReason(const imaging::ImageError& err);
  // Source `i` of the job as the run holds it, in the job as it was handed over.
  int JobIndex(qsizetype i) const;
  void ReportSource(SourceReport report);
  bool CancelledInWindow() const;
  void SetMiniLabel(const QString& src);
  void StepProgress(bool& cancelled);

  // Pipeline steps.
  imaging::ImageError ProcResample(const TConvertInfo& job);
  imaging::ImageError ProcBorder(const TConvertInfo& job);

  Prompter* prompter() const;
  ProgressSink* progressSink() const;

  imaging::WorkImage FIevt;
  WatermarkStep FWatermark;
  TPBBorderManager FBorder;
  BlankScale FBlankScale;
  TManagerStatus FStatus = msIdle;
  QString FSkinName;

  Prompter* m_prompter = nullptr;
  ProgressSink* m_progress = nullptr;
  std::unique_ptr<ScriptedInteraction> m_fallback;  // answers when no prompter/progress is lent

  // State of one run.
  bool m_skipAll = false;
  bool m_normalMode = true;
  bool m_windowOpen = false;
  QString m_lastError;
  std::vector<int> m_jobIndex;  // index in the job handed over, per source still in the run
  // The outputs of this run (destinations, then page files as they are named), and the
  // same-name answer that applies to all page files.
  QSet<QString> m_runNames;
  std::optional<int> m_pageChoice;
};

}  // namespace talvenor
