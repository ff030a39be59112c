// How each source of a run ended, as a record: the engine hands one SourceReport per source to
// ProgressSink::sourceDone, and whoever shows the end of a run (the completion dialog, the log,
// talvenor-cli) counts and words them without looking at the file system or at message texts.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace talvenor {

enum class SourceOutcome {
  Converted,     // its output was written (a multi-page source: at least one page)
  Skipped,       // nothing was to be written by choice: a "skip" destination, a kept document
  Overwritten,   // written, but a later source of the same run replaced every file it wrote
  Missing,       // the source was gone (the Prompter asked about it)
  CannotOpen,    // the file cannot be read (the Prompter showed it)
  Corrupt,       // damaged or truncated content
  Unsupported,   // no reader knows the content
  TooLarge,      // too many pixels to decode
  CannotCreate,  // its output cannot be created (the Prompter showed it)
  WriteFailed,   // writing its output failed
  Failed,        // the pipeline failed; the run ended on it
  Cancelled,     // the run was cancelled (or the size warning answered Cancel) on this source
};

struct SourceReport {
  int Index = -1;       // the source's index in the job handed to the engine
  QString Source;       // its path
  QStringList Outputs;  // the files written for it; a one-document run: the document
  SourceOutcome Outcome = SourceOutcome::Converted;
  QString Reason;  // why it failed, in plain words with the library's own; may be empty
};

// True for outcomes that count as written.
inline bool IsConverted(SourceOutcome outcome) { return outcome == SourceOutcome::Converted; }
// True for outcomes that are nobody's fault (counted as skipped).
inline bool IsSkipped(SourceOutcome outcome) {
  return outcome == SourceOutcome::Skipped || outcome == SourceOutcome::Overwritten;
}
// True when the Prompter already showed the user a message for this outcome.
inline bool WasShownByPrompter(SourceOutcome outcome) {
  return outcome == SourceOutcome::CannotOpen || outcome == SourceOutcome::CannotCreate;
}

// Marks converted reports whose every output a later report (by Index) wrote again as
// Overwritten, with the later source in Reason: under the overwrite answer two sources of one
// run can get the same output name, and only the last one's file is left.
void MarkOverwrittenOutputs(std::vector<SourceReport>& reports);

}  // namespace talvenor
