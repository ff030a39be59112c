// Running an assembled per-file job on several threads.
//
// Output names are settled before a run (job assembly), so the sources of a per-file job are
// independent of each other except where two of them write the same output name (an Overwrite
// inside the job, or the extra pages "name(1)" of a multi-page source). The runner groups those
// into one unit that keeps list order, and lets `jobs` worker threads take units from a shared
// queue; each worker runs its own TPBImageManager on a one-unit job. The outputs are therefore
// byte-identical to a one-thread run of the same job: same paths, same per-source watermark
// texts (the unit keeps each source's entry), same pixels.
//
// Questions and progress stay on the calling thread: workers hand every Prompter question and
// every progress step to it and wait for the answer. The calling thread owns `prompter` and
// `progress`; it sees begin() once with the number of outputs, one step() per converted source,
// sourceFailed() and sourceDone() with the source's index in `job`, and end() once. Cancel in the
// progress sink stops the workers within the source each is on: the read or write in progress is
// abandoned (no temporary file stays) and no other source starts.
//
// One-document jobs, one-source jobs and jobs == 1 run exactly as TPBImageManager::ConvertImages
// would: on the calling thread, or, when the calling thread must stay free (a window's, which
// has to repaint and hear Cancel while a large image converts), on one worker thread whose
// questions and progress (begin and end included) come to the calling thread as above.
#pragma once

#include <vector>

#include <QString>

#include "progress.h"
#include "prompter.h"
#include "records.h"

namespace talvenor {

struct ParallelRunResult {
  TConvertReturnInfo Result;  // Converted summed over the units; Total = the job's ImageCount
  QStringList Errors;         // errors that ended a unit early (TPBImageManager::lastError)
};

// The units of a per-file job: lists of source indices, in list order, sources with "skip"
// left out. Sources whose outputs could touch the same file share a unit.
std::vector<std::vector<int>> PartitionJob(const TConvertInfo& job);

// The job of one unit: the sources and outputs of `indices`, with the text watermark's
// per-source lines kept for exactly those sources.
TConvertInfo UnitJob(const TConvertInfo& job, const std::vector<int>& indices);

// Where the conversions may run: also on the calling thread (a command-line tool), or only on
// worker threads while the calling thread serves the questions and events (a window).
enum class CallingThread { MayConvert, KeepFree };

ParallelRunResult ConvertImagesParallel(TConvertInfo& job, int jobs, Prompter& prompter,
                                        ProgressSink& progress,
                                        CallingThread caller = CallingThread::MayConvert);

}  // namespace talvenor
