// How a conversion reports progress, as an interface.
//
// Normal mode: the engine opens its own progress window (begin), advances it once per converted
// source (step), reads its Cancel flag (isCancelled) and closes it at the end of the run (end).
// Mini mode: the engine advances the caller's progress bar (miniStep) and writes the current
// file into the caller's label (setMiniLabel), fitted by DealStr with the label's width and text
// measure, and reads isCancelled for the mini window's Cancel. In both modes processEvents lets
// pending window events run; it is the only point at which a Cancel click can happen.
// All calls come from the thread that runs the conversion.
//
// Outcomes: sourceDone hands over one typed SourceReport per source when the engine is done with
// it (see source_report.h); sourceFailed tells, as it happens, why a source or a page of one was
// skipped where the run shows no message for it. Both are optional.
#pragma once

#include <QString>

#include "source_report.h"

namespace talvenor {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;

  // ---- Normal mode: the progress window ----
  virtual void begin(int count, const QString& text) = 0;  // creates and shows it, not cancelled
  virtual void step(int increment) = 0;
  virtual bool isCancelled() const = 0;
  virtual void end() = 0;  // frees it; called once for every begin

  // ---- Both modes ----
  virtual void processEvents() = 0;

  // ---- Mini mode: the caller's progress bar and label ----
  virtual void miniStep() = 0;
  virtual void setMiniLabel(const QString& text) = 0;
  virtual int miniLabelWidth() const = 0;                // pixels
  virtual int textWidth(const QString& text) const = 0;  // pixels in the label's font

  // ---- Outcomes and diagnostics, optional ----
  // How source report.Index of the job ended: once for every source the run got to (a source
  // the run did not reach because it ended early has no report).
  virtual void sourceDone(const SourceReport& /*report*/) {}
  // Source `index` of the job (as in SourceReport::Index), file `path`, was
  // skipped or lost a page for `reason`, plain words with the imaging library's message, e.g.
  // "corrupt or truncated image: ..." or "write failed: ...". Called only where no message box
  // is shown; an unopenable file or an uncreatable output goes through the Prompter instead.
  virtual void sourceFailed(int /*index*/, const QString& /*path*/, const QString& /*reason*/) {}
};

}  // namespace talvenor
