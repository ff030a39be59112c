// Job assembly: turns settings records and a list of sources into a well-formed conversion job.
//
// The main window, mini mode and the command-line tool all build their jobs here, so that output
// naming, name clashes, the per-source watermark texts and the animated-GIF frame size are
// decided the same way everywhere. Nothing here knows about windows or terminals: every question
// goes out through the engine's Prompter (dialogs in the window, a fixed policy on the command
// line, a script in tests), and every refusal of the checks comes back as a message text for the
// caller to show.
//
// Paths: sources may use "\" or "/"; the paths we build use "/". Output paths are full paths, or
// the skip marker kSkipEntry ("skip") for a source that gets no output.
//
// Threads: every call uses a picture-information manager of its own (the counter starts afresh
// for each job), so calls share no state; questions go to the given Prompter on the calling
// thread.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "prompter.h"
#include "records.h"

namespace talvenor {

// The same-name question's tip for a name an earlier source of the job already got.
inline const QString kTipExistsInList =
    QStringLiteral("The file already exists in conversion list");
// The notice for a source whose name resolves to nothing (the engine's own text lacks the dot).
inline const QString kFileNameEmptyDot = QStringLiteral("File name can't be empty.");

// ---- Checks before assembly -------------------------------------------------------------------

// Rename presets (PreNameIdx).
enum RenamePreset : int { rpCustom = 0, rpOriginalName = 1, rpOriginalNameCounter = 2 };

// The refusal text for a rename pattern, or an empty text when it may be used: an empty pattern
// with the Custom preset, or a pattern holding one of \ / : * ? " < > |.
QString CheckRenamePattern(const QString& pattern, int preNameIdx);

// The name field cut to the length limit: when `name` is longer than 240 minus the length of
// `checkedFolder` (the destination text when it was checked, empty when outputs go next to their
// sources), it is cut to 240 minus the length of `desFolder`. At least one character is kept.
QString CutEdtName(const QString& name, const QString& checkedFolder, const QString& desFolder);

enum class DestinationState { Ready, Empty, AccessDenied, Missing, CreateFailed };
// Checks (and with `create`, creates when missing) a destination folder. The message of each
// refusal is DestinationMessage(state).
DestinationState PrepareDestination(const QString& folder, bool create);
QString DestinationMessage(DestinationState state);
inline const QString kAskCreateFolder = QStringLiteral(
    "The specified destination folder does not exist.\r\nDo you want to create it? ");

// ---- Sources ----------------------------------------------------------------------------------

// Expands a list of files and folders into sources, in the given order. A file is taken as it
// is (the reader goes by content, not by extension). A folder gives its files whose extension is
// in the supported-extension table, sorted by name, then, with `recursive`, the same for each
// subfolder in name order. Paths that do not exist are reported in `missing`.
QStringList CollectSources(const QStringList& paths, bool recursive,
                           QStringList* missing = nullptr);

// ---- Naming -----------------------------------------------------------------------------------

// Where the outputs go and how they are named.
struct NamingOptions {
  bool SameFolderAsSource = false;  // "Save in the same folder as source"
};

// One full output path (or "skip") per source, in source order, by the job's PreNameIdx,
// EdtName, Format, DesFolder and sizes (wildcards resolved per source, counter 001, 002, ... in
// list order). A name that an earlier source already got asks kTipExistsInList and is settled
// with Force true; a file on disk asks texts::kFileExists and is settled with Force false; once
// "Apply to all" is ticked the last choice answers every later clash of both kinds. Cancel gives
// an empty list (nothing will be converted). A name that resolves to nothing shows "File name
// can't be empty." and gives "skip".
// An output that would replace another source of the same job (even with Overwrite chosen) is
// renamed like a Rename answer, and the notice sourceKeptText (MessageId::SourceKept) says so: a
// source is never destroyed before it has been read. A source converted over itself stays
// allowed with Overwrite (the write is atomic and comes after the read).
QStringList GetOutputFileNames(const QStringList& sources, const TConvertInfo& job,
                               const NamingOptions& naming, Prompter& prompter);

// The notice for an output renamed because `source` is another source of the job.
QString sourceKeptText(const QString& source, const QString& output);

// Mini-mode naming: the folder "Talvenor Converted" next to the first source, with "/".
QString MiniModeFolder(const QString& firstSource);
// folder + name + "." + ext, or name + "_" + n for the smallest n = 1, 2, ... such that the file
// does not exist and the path is not in `taken` (the paths given to earlier sources).
QString GetRenamedFile(const QString& folder, const QString& name, const QString& ext,
                       const QStringList& taken = {});
// The name part of GetRenamedFile.
QString GetRenameString(const QString& folder, const QString& name, const QString& ext,
                        const QStringList& taken = {});

// ---- Sizes and watermark texts ----------------------------------------------------------------

// The output size of an Ow x Oh picture after the job's crop (nothing without crop settings).
void GetCropSize(int& width, int& height, const TCropInfo* crop);
// The largest output width and height over the sources (resize, border, the rotation list's
// quarter turns and crop applied, in pipeline order): every frame of an animation fits the
// canvas, turned ones included. Sources whose header cannot be read count as 0 x 0.
void GetGifMaxSize(int& width, int& height, const QStringList& sources, const TResizeInfo* resize,
                   const TBorderInfo* border, const TCropInfo* crop,
                   const TRotateInfoList* rotate = nullptr);

// Gives the text watermark one resolved list of lines per source (wildcards filled for that
// source with the watermark flag, counter from 0 in source order) and sets IsPre false.
void FillWatermarkTexts(TTextWatermarkInfo& text, const QStringList& sources,
                        const TResizeInfo* resize, const TBorderInfo* border);

// ---- Whole jobs -------------------------------------------------------------------------------

// The outcome of an assembly. `Job` is ready for TPBImageManager::ConvertImages unless
// `Cancelled` (a clash question was answered Cancel: DesFiles is empty, nothing converts).
struct AssembledJob {
  TConvertInfo Job;
  bool Cancelled = false;
};

// Completes `settings` (format, format record, resize, watermark with unresolved text,
// correction, border, crop, rotation list, PreNameIdx, EdtName, DesFolder, InOneDoc, ConvertMode
// as the caller's panels or options give them) for `sources`: SrcFiles, ImageCount, the cut
// EdtName, DesFiles (empty for a one-document job), the animated-GIF frame size, the per-source
// watermark texts, and the correction's IsPre false. The destination is not checked here (see
// PrepareDestination).
AssembledJob AssembleJob(const TConvertInfo& settings, const QStringList& sources,
                         const NamingOptions& naming, Prompter& prompter);

// A job from a stored profile the way mini mode builds it. `settings` is the profile turned into
// job settings (JobFromProfile of the profiles module). Destination: `desFolder`, or when empty
// the folder "Talvenor Converted" next to the first source. Per-file outputs are named after
// their sources with "_1", "_2", ... against existing files and against the names earlier
// sources got (two sources a.jpg and a.png never share an output); a one-document job gets the
// document name "Untitled" made unique the same way. Also fills the per-source watermark texts
// and the animated-GIF frame size. The destination is not checked or created here.
TConvertInfo BuildProfileJob(const TConvertInfo& settings, const QStringList& sources,
                             const QString& desFolder = {});

}  // namespace talvenor
