/*
 * Implements the convert command: parse turns the arguments into Options, buildSettings turns
 * those and an optional profile into one TConvertInfo, and runConvertCommand collects the sources,
 * prepares the destination, assembles the job and runs it in parallel, then prints a tally. A
 * ScriptedInteraction answers every engine question from the --on-exists policy and fixed answers,
 * and its observer turns each question into a line through CliProgress. CliProgress is shared by
 * the policy observer, the engine run and the tally: it gathers each source's report, and its
 * lines never cut into the progress bar. Usage problems return kExitUsage before any source is
 * collected; problems from collection onwards return kExitSomeFailed.
 */
#include "cli_convert.h"

#include <cstdio>
#include <map>
#include <optional>
#include <thread>

#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

#include "engine_texts.h"
#include "image_manager.h"
#include "job_assembly.h"
#include "job_assembly_parallel.h"
#include "local_files.h"
#include "profile_conversion.h"
#include "profile_file.h"
#include "profile_lookup.h"
#include "profile_store_loader.h"
#include "record_fields.h"
#include "records.h"
#include "scripted_interaction.h"
#include "settings.h"
#include "source_report.h"
#include "utility.h"

namespace talvenor {

namespace {

// Printed to standard output by --help, followed by the convert rows of the exit status table.
const char* const kUsage =
    "usage: talvenor-cli convert [options] FILE|FOLDER...\n"
    "\n"
    "Converts the given images (and the supported images of the given folders) in one run.\n"
    "\n"
    "  --profile NAME|FILE   settings of a stored profile, or of a profile .xml file\n"
    "                        (stored profiles: $TALVENOR_PROFILE_DIR when set, else the\n"
    "                        per-user profile folder)\n"
    "  --format EXT          jpg, bmp, png, pdf, tga, tif, gif, psd, pcx or ico\n"
    "                        (default: the profile's format, else jpg)\n"
    "  --out DIR             destination folder (default: \"Talvenor Converted\" next to the\n"
    "                        first source); created when missing\n"
    "  --rename PATTERN      output name pattern with wildcards, e.g. {Original_Name}_{Counter}\n"
    "                        (default: the source's own name)\n"
    "  --on-exists POLICY    rename (default), overwrite or skip, for names that exist on disk\n"
    "                        or that an earlier source of the run already got\n"
    "  --recursive           take the images of subfolders of the given folders too\n"
    "  --in-one-doc NAME     gather all images into one PDF, TIFF or animated GIF named NAME\n"
    "  --jobs N              sources converted at once (default: the number of cores)\n"
    "  --resize WxH|P%       fit inside W x H pixels, or scale to P percent\n"
    "  --quality Q           JPEG quality 1-100 (default 80)\n"
    "  --strip gps|all       leave out of JPEG and TIFF outputs the GPS position, or all\n"
    "                        metadata (EXIF, XMP, IPTC); default: what the format keeps\n"
    "  --text TEXT           text watermark at the bottom right (wildcards allowed)\n"
    "  --text-opacity P      its opacity in percent (default 50)\n"
    "  --text-scale P        its size in percent of the picture (default 60, as in the window)\n"
    "  --help                this text\n"
    "\n";

// File names that are not valid UTF-8 are printed with their bytes as \xNN.
void err(const QString& text) {
  const QByteArray bytes = PrintableFileName(text).toLocal8Bit();
  std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Prints the problem and a pointer to --help on standard error and returns the usage exit code, so
// callers can return it directly. Parse errors, a missing input list and buildSettings refusals
// all end here with exit 2.
int usageError(const QString& text) {
  err(QStringLiteral("talvenor-cli convert: ") + text);
  err(QStringLiteral("Try 'talvenor-cli convert --help'."));
  return kExitUsage;
}

// Our messages use CR LF line breaks; a terminal line shows them as one line.
QString oneLine(QString text) {
  // CR LF pairs are replaced first, so each pair becomes one space rather than two; simplified()
  // then trims both ends and folds any remaining runs of whitespace into a single space.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text.simplified();
}

// The command line as parsed. An empty optional or string means the option was not given, so
// buildSettings keeps the profile's or the format's own value; Jobs 0 means one worker per core.
struct Options {
  QString Profile;
  std::optional<TImageFormat> Format;
  QString Out;
  std::optional<QString> Rename;
  int OnExists = mrRename;
  bool Recursive = false;
  std::optional<QString> InOneDoc;
  int Jobs = 0;
  std::optional<TResizeInfo> Resize;
  std::optional<int> Quality;
  std::optional<QString> Text;
  std::optional<TMetadataStrip> Strip;
  int TextOpacity = 50;
  float TextScale = 60;  // percent of the picture, the window's start value
  QStringList Inputs;
};

// Accepts WxH (1 to 5 digits each, with x or X) or P% (1 to 4 digits). For example, "800x600"
// gives a fit box of 800 by 600 and "50%" gives 50 percent, while "0x600", "0%" and "800x" give no
// value and so a usage error.
std::optional<TResizeInfo> resizeOf(const QString& text) {
  static const QRegularExpression box(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
  static const QRegularExpression percent(QStringLiteral("^(\\d{1,4})%$"));
  TResizeInfo info;
  if (const auto m = box.match(text); m.hasMatch()) {
    TBySizeInfo size;
    size.Width = m.captured(1).toFloat();
    size.Height = m.captured(2).toFloat();
    if (size.Width < 1 || size.Height < 1) return std::nullopt;
    size.Rule = 0;    // Fit
    size.Filter = 2;  // bicubic: smooth reductions
    info.ResizeType = rtBySize;
    info.PInfo = size;
    return info;
  }
  if (const auto m = percent.match(text); m.hasMatch()) {
    TByPercentInfo p;
    p.Percent = m.captured(1).toInt();
    p.Filter = 2;
    if (p.Percent < 1) return std::nullopt;
    info.ResizeType = rtByPercent;
    info.PInfo = p;
    return info;
  }
  return std::nullopt;
}

// Parses the arguments; an error text for a usage error, "help" for --help.
std::optional<QString> parse(const QStringList& args, Options& o) {
  // Options are read left to right, and a repeated option replaces the earlier value. A bare
  // argument, including one with a single dash other than -h, is an input; everything after "--"
  // is an input even if it starts with dashes.
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Takes the next argument as the option's value and moves past it, whatever it looks like:
    // "--out --recursive" sets Out to "--recursive".
    const auto value = [&](QString& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    QString v;
    // Help wins only if it is reached before an error: "--help --jobs 0" prints help, but "--jobs
    // 0 --help" is a usage error.
    if (a == "--help" || a == "-h") return QStringLiteral("help");
    if (a == "--") {
      o.Inputs << args.mid(i + 1);
      break;
    }
    if (!a.startsWith(QStringLiteral("--"))) {
      o.Inputs << a;
      continue;
    }
    if (a == "--recursive") {
      o.Recursive = true;
      continue;
    }
    // Every option other than --recursive takes a value, so a missing value is reported before the
    // name is checked: an unknown trailing "--foo" gives "--foo needs a value".
    if (!value(v)) return a + QStringLiteral(" needs a value");
    if (a == "--profile") {
      o.Profile = v;
    } else if (a == "--format") {
      o.Format = fields::FormatOfExtension(v);
      if (!o.Format) return QStringLiteral("unknown format \"%1\"").arg(v);
    } else if (a == "--out") {
      o.Out = v;
    } else if (a == "--rename") {
      o.Rename = v;
    } else if (a == "--on-exists") {
      if (v == "rename")
        o.OnExists = mrRename;
      else if (v == "overwrite")
        o.OnExists = mrOverwrite;
      else if (v == "skip")
        o.OnExists = mrSkip;
      else
        return QStringLiteral("--on-exists takes rename, overwrite or skip");
    } else if (a == "--in-one-doc") {
      if (v.isEmpty()) return QStringLiteral("--in-one-doc needs a document name");
      o.InOneDoc = v;
    } else if (a == "--jobs") {
      bool ok = false;
      o.Jobs = v.toInt(&ok);
      // Range 1 to 256; the value 0 stays reserved in Options for "not given", which
      // runConvertCommand turns into the core count.
      if (!ok || o.Jobs < 1 || o.Jobs > 256)
        return QStringLiteral("--jobs takes a number from 1 to 256");
    } else if (a == "--resize") {
      o.Resize = resizeOf(v);
      if (!o.Resize) return QStringLiteral("--resize takes WxH or P%");
    } else if (a == "--quality") {
      bool ok = false;
      o.Quality = v.toInt(&ok);
      if (!ok || *o.Quality < 1 || *o.Quality > 100)
        return QStringLiteral("--quality takes 1 to 100");
    } else if (a == "--strip") {
      if (v == "gps")
        o.Strip = mdsGps;
      else if (v == "all")
        o.Strip = mdsAll;
      else
        return QStringLiteral("--strip takes gps or all");
    } else if (a == "--text") {
      o.Text = v;
    } else if (a == "--text-scale") {
      bool ok = false;
      o.TextScale = v.toFloat(&ok);
      // Written as !(TextScale > 0) so that a NaN value, for which every comparison is false, is
      // refused as well.
      if (!ok || !(o.TextScale > 0) || o.TextScale > 100)
        return QStringLiteral("--text-scale takes more than 0 up to 100");
    } else if (a == "--text-opacity") {
      bool ok = false;
      o.TextOpacity = v.toInt(&ok);
      if (!ok || o.TextOpacity < 0 || o.TextOpacity > 100)
        return QStringLiteral("--text-opacity takes 0 to 100");
    } else {
      return QStringLiteral("unknown option ") + a;
    }
  }
  return std::nullopt;
}

// The panels' format record for `format`, with the quality and one-document choice of the
// command line.
TFormatInfo defaultFormatInfo(TImageFormat format, const Options& o) {
  // Starts from the panels' defaults and changes only two things: the JPEG quality (80 without
  // --quality) and GIF animation, which is on exactly when one document is asked for. Other
  // formats come back unchanged.
  TFormatInfo info = DefaultFormatInfo(format);
  if (auto* jpeg = std::get_if<TJpegInfo>(&info)) jpeg->Quality = o.Quality.value_or(80);
  if (auto* gif = std::get_if<TGifInfo>(&info)) gif->Animated = o.InOneDoc.has_value();
  return info;
}

// A stored profile by file or by name.
std::optional<TProfile> loadProfile(const QString& nameOrFile, QString& error) {
  QString file;
  // A path that IsFilePath accepts is read as a profile file and is never looked up by name.
  if (IsFilePath(nameOrFile)) {
    file = nameOrFile;
  } else {
    ProfileStoreHandle handle = ProfileStoreLoader::open();
    // The same folder as "talvenor-cli profiles" uses, so a profile saved there is found here.
    const QString folder = CommandLineProfileFolder();
    // With the store plug-in and a usable folder, the name is matched among the loaded profiles.
    // The result, either the profile or FindProfileByName's error, is final, and the file fallback
    // below is not tried.
    if (handle && handle.Store->Initialize(folder)) {
      handle.Store->LoadProfiles();
      ProfileMatch match = FindProfileByName(handle.Store->GetProfiles().List, nameOrFile);
      if (!match.Profile) error = match.Error;
      return std::move(match.Profile);
    }
    // Without the store plug-in the profile file is read where the store keeps it.
    file = IncludeTrailingSlash(folder) + ProfileFileName(nameOrFile);
    if (!IsFilePath(file)) {
      error = QStringLiteral("no profile file or stored profile \"%1\"").arg(nameOrFile);
      return std::nullopt;
    }
  }
  QFile f;
  // Files larger than kMaxProfileFileSize are refused before readAll, so a profile is read into
  // memory only when it is under that bound.
  if (!OpenFile(f, file, QIODevice::ReadOnly) || f.size() > kMaxProfileFileSize) {
    error = QStringLiteral("cannot read profile file %1").arg(file);
    return std::nullopt;
  }
  QString why;
  std::optional<TProfile> profile = ProfileFromXml(f.readAll(), &why);
  if (!profile) error = QStringLiteral("%1 is not a valid profile: %2").arg(file, why);
  return profile;
}

// Progress on standard error: a bar on a terminal, a plain line per source otherwise.
class CliProgress : public ProgressSink {
 public:
  // A terminal gets a bar that is redrawn in place; otherwise each step prints a plain "converted
  // N/M" line, which suits logs and pipes.
  explicit CliProgress(bool terminal) : m_terminal(terminal) {}
  // Resets the count for a new run and draws an empty bar; the label argument is not shown.
  void begin(int count, const QString&) override {
    m_total = count;
    m_done = 0;
    draw();
  }
  void step(int increment) override {
    m_done += increment;
    draw();
  }
  // Nothing on the command line can cancel, so the engine is always told to go on.
  bool isCancelled() const override { return false; }
  void end() override { clearBar(); }
  void processEvents() override {}
  void miniStep() override { step(1); }
  void setMiniLabel(const QString&) override {}
  int miniLabelWidth() const override { return 80; }
  int textWidth(const QString& text) const override { return static_cast<int>(text.size()); }
  // Kept for the summary: how each source of the job ended.
  void sourceDone(const SourceReport& report) override { m_reports.push_back(report); }
  const std::vector<SourceReport>& reports() const { return m_reports; }

  // A message line that must not be mixed into the bar.
  void line(const QString& text) {
    // The bar has no line break, so it is erased first; the message then gets its own line and the
    // bar is drawn again below it.
    clearBar();
    err(text);
    draw();
  }

 private:
  void draw() {
    if (m_total <= 0) return;
    if (!m_terminal) {
      if (m_done > 0) err(QStringLiteral("converted %1/%2").arg(m_done).arg(m_total));
      return;
    }
    constexpr int width = 40;
    // For 3 of 8 sources: 3 * 40 / 8 = 15 '#' and 25 '.', followed by "3/8". Integer division
    // rounds down, so the bar is full only when all sources are done.
    const int filled = m_total > 0 ? m_done * width / m_total : 0;
    // The leading \r returns to the line start, so each draw overwrites the previous bar.
    const QString bar = QStringLiteral("\r[%1%2] %3/%4")
                            .arg(QString(filled, u'#'), QString(width - filled, u'.'))
                            .arg(m_done)
                            .arg(m_total);
    const QByteArray bytes = bar.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
    m_barShown = true;
  }
  void clearBar() {
    if (!m_barShown) return;
    // \r plus the ANSI erase-to-end-of-line sequence blanks the bar's line, so the next text
    // starts on a clean line.
    std::fputs("\r\033[K", stderr);
    m_barShown = false;
  }

  bool m_terminal;
  int m_total = 0;
  int m_done = 0;
  bool m_barShown = false;
  std::vector<SourceReport> m_reports;
};

// The job settings of the options (profile, format, resize, watermark, document, rename), or a
// usage error.
std::optional<QString> buildSettings(const Options& o, TConvertInfo& settings) {
  // The profile's whole job is the base; the command-line options below then override it piece by
  // piece.
  if (!o.Profile.isEmpty()) {
    QString why;
    const std::optional<TProfile> profile = loadProfile(o.Profile, why);
    if (!profile) return why;
    settings = JobFromProfile(*profile);
    // A --format other than the profile's replaces the format record with defaults and turns off
    // one-document output, since the profile's record belongs to another format; the same format
    // keeps the profile's record.
    if (o.Format && *o.Format != profile->Format) {
      settings.Format = *o.Format;
      settings.PFormatInfo = defaultFormatInfo(*o.Format, o);
      settings.InOneDoc = false;
    }
  } else {
    settings.Format = o.Format.value_or(ifJpg);
    settings.PFormatInfo = defaultFormatInfo(settings.Format, o);
  }
  settings.ConvertMode = cmNormalMode;
  // Quality is applied again here so that it also overrides a JPEG profile's own quality, not only
  // the defaults.
  if (o.Quality)
    if (auto* jpeg = std::get_if<TJpegInfo>(&settings.PFormatInfo)) jpeg->Quality = *o.Quality;
  if (o.Resize) settings.PSizeInfo = o.Resize;
  if (o.Strip) settings.StripMetadata = o.Strip;
  // Only the text part of the watermark is replaced, so a watermark record the profile already has
  // keeps its other parts. A "\n" in the text starts a new watermark line.
  if (o.Text) {
    if (!settings.PWMInfo) settings.PWMInfo = TWatermarkInfo{};
    TTextWatermarkInfo text;
    text.TextInfo.Text = o.Text->split(u'\n');
    text.TextInfo.IsPre = false;
    text.Align.ModeIdx = amButtomRight;
    text.Opacity = o.TextOpacity;
    text.Scale = o.TextScale;
    settings.PWMInfo->TwmInfo = text;
  }
  if (o.InOneDoc) {
    // Checked after the format is final, so the profile's format or --format's choice is what must
    // allow several pages.
    if (!fields::FormatInfo(settings.Format).MultiPage)
      return QStringLiteral("--in-one-doc needs the format pdf, tif or gif");
    settings.InOneDoc = true;
    if (auto* gif = std::get_if<TGifInfo>(&settings.PFormatInfo)) gif->Animated = true;
    if (settings.Format == ifPdf && settings.PSizeInfo)
      err(QStringLiteral(
          "talvenor-cli convert: note: --resize does not apply to the pages of a PDF "
          "document; each picture is fitted to the page"));
  }
  if (o.Rename) {
    // A pattern that CheckRenamePattern refuses is a usage error, with its message joined into one
    // line.
    if (const QString refusal = CheckRenamePattern(*o.Rename, rpCustom); !refusal.isEmpty())
      return oneLine(refusal);
    settings.PreNameIdx = rpCustom;
    settings.EdtName = *o.Rename;
  } else {
    // Without --rename, the source's own name is used, also over a profile's naming choice.
    settings.PreNameIdx = rpOriginalName;
  }
  return std::nullopt;
}

// The answers of the --on-exists policy to every question; each question asked is reported.
void answerByPolicy(ScriptedInteraction& policy, int onExists, CliProgress& progress) {
  // Only the same-name answer follows --on-exists. Fixed answers cover the rest: a source missing
  // before or during the run lets it go on, a size warning is accepted, and an output that cannot
  // be overwritten is left alone.
  policy.setSameNameAnswer(onExists, true);
  policy.setAnswer(MessageId::SourceMissingBeforeRun, mrOk);
  policy.setAnswer(MessageId::SourceMissingDuringRun, mrYes);
  policy.setAnswer(MessageId::SizeExceeded, mrOk);
  policy.setAnswer(MessageId::CantOverwrite, mrNo);
  // The observer holds progress by reference, so progress must outlive policy; runConvertCommand
  // declares progress first for this reason.
  policy.setObserver([&progress](const ScriptedInteraction::Record& r) {
    // For same-name questions only skips are printed; a rename or an overwrite stays silent.
    if (r.SameName) {
      if (r.Answer == mrSkip) progress.line(QStringLiteral("skipped: %1 exists").arg(r.Text));
      return;
    }
    switch (r.Id) {
      case MessageId::CannotOpen:
      case MessageId::CannotCreate:
        progress.line(QStringLiteral("failed: ") + oneLine(r.Text));
        break;
      case MessageId::CantOverwrite:
        progress.line(QStringLiteral("skipped: ") + oneLine(r.Text));
        break;
      case MessageId::SizeExceeded:
        progress.line(QStringLiteral("warning: ") + oneLine(r.Text));
        break;
      case MessageId::SourceKept:
        progress.line(QStringLiteral("renamed: ") + oneLine(r.Text));
        break;
      default:
        progress.line(oneLine(r.Text));
        break;
    }
  });
}

struct Tally {
  int Converted = 0;
  int Skipped = 0;
  int Failed = 0;
};

// Counts the sources of the job from the engine's reports and prints a line for each source
// that failed without a message and each whose output a later source replaced.
Tally tallyReports(const QStringList& jobSources, bool inOneDoc, CliProgress& progress) {
  // Works on a copy, so marking the overwritten outputs leaves the reports held by progress
  // unchanged.
  std::vector<SourceReport> reports = progress.reports();
  MarkOverwrittenOutputs(reports);
  std::map<int, const SourceReport*> reportOf;
  // Keyed by source index; if two reports share an index, the later one in the list is the one
  // counted.
  for (const SourceReport& r : reports) reportOf[r.Index] = &r;
  Tally t;
  for (qsizetype i = 0; i < jobSources.size(); ++i) {
    const auto found = reportOf.find(static_cast<int>(i));
    const SourceReport* r = found == reportOf.end() ? nullptr : found->second;
    // For example, with four job sources where source 2 has no report and the rest converted, the
    // tally is 3 converted and 1 failed, and source 2 gets the generic "could not be read or
    // converted" line.
    if (r && IsConverted(r->Outcome)) {
      ++t.Converted;
      continue;
    }
    if (r && IsSkipped(r->Outcome)) {
      ++t.Skipped;
      if (r->Outcome == SourceOutcome::Overwritten)
        progress.line(QStringLiteral("skipped: %1: %2").arg(jobSources[i], oneLine(r->Reason)));
      continue;
    }
    ++t.Failed;
    if (r && WasShownByPrompter(r->Outcome)) continue;  // its "failed:" line is out already
    progress.line(QStringLiteral("failed: %1: %2")
                      .arg(jobSources[i], !r || r->Reason.isEmpty()
                                              ? QStringLiteral("could not be read or converted")
                                              : oneLine(r->Reason)));
  }
  // For one document with 3 sources: if none converted and 1 was skipped, this line is printed; if
  // all 3 were skipped, it is not, since every source was left out by the policy.
  if (inOneDoc && t.Converted == 0 && t.Skipped < jobSources.size())
    progress.line(QStringLiteral("failed: no document was written"));
  return t;
}

}  // namespace

int runConvertCommand(const QStringList& args) {
  Options o;
  // A help request prints to standard output and returns 0; any other parse problem is a usage
  // error with exit 2.
  if (const std::optional<QString> problem = parse(args, o)) {
    if (*problem == QStringLiteral("help")) {
      std::fputs(kUsage, stdout);
      std::fputs(ExitStatusHelp("convert").toUtf8().constData(), stdout);
      return kExitAllConverted;
    }
    return usageError(*problem);
  }
  if (o.Inputs.isEmpty()) return usageError(QStringLiteral("no files or folders given"));

  TConvertInfo settings;
  // Profile and option problems, including an unknown or unreadable profile, exit with the usage
  // code before any source is collected.
  if (const std::optional<QString> problem = buildSettings(o, settings))
    return usageError(*problem);
  // A profile's watermark picture that is gone is said; the run goes on without that watermark.
  if (const QString gone = DropMissingWatermarkImage(settings); !gone.isEmpty())
    err(QStringLiteral("warning: ") + oneLine(MissingWatermarkImageText(gone)));

  // ---- Sources ----
  QStringList missing;
  // Inputs that do not exist come back in missing; they are reported here and counted as failed in
  // the summary.
  const QStringList sources = CollectSources(o.Inputs, o.Recursive, &missing);
  for (const QString& m : missing) err(QStringLiteral("failed: %1: no such file or folder").arg(m));
  if (sources.isEmpty()) {
    // A folder without a single image converts nothing: that is a failure, not a success.
    err(QStringLiteral("talvenor-cli convert: no images to convert"));
    return kExitSomeFailed;
  }

  // ---- Destination ----
  settings.DesFolder =
      o.Out.isEmpty() ? MiniModeFolder(sources.first()) : IncludeTrailingSlash(o.Out);
  // Without --out, the folder is derived from the first collected source. Any state other than
  // Ready ends the command with exit 1 before a job is built.
  const DestinationState dest = PrepareDestination(settings.DesFolder, true);
  if (dest != DestinationState::Ready) {
    err(QStringLiteral("talvenor-cli convert: %1: %2")
            .arg(settings.DesFolder, oneLine(DestinationMessage(dest))));
    return kExitSomeFailed;
  }
  if (settings.InOneDoc) settings.EdtName = *o.InOneDoc;

  // ---- The run ----
  CliProgress progress(isatty(STDERR_FILENO) == 1);
  ScriptedInteraction policy;
  answerByPolicy(policy, o.OnExists, progress);
  // Assembly settles output names and clashes with the same policy as the run, so --on-exists
  // governs both.
  AssembledJob assembled = AssembleJob(settings, sources, NamingOptions{}, policy);
  TConvertInfo& job = assembled.Job;
  const QStringList jobSources = job.SrcFiles;  // the engine may drop missing ones from job
  // hardware_concurrency may return 0 when the count is unknown; max keeps at least one worker.
  const int jobs = o.Jobs > 0 ? o.Jobs : std::max(1u, std::thread::hardware_concurrency());
  const ParallelRunResult run = ConvertImagesParallel(job, jobs, policy, progress);
  // Errors that concern the run as a whole are printed after it, each on one line.
  for (const QString& e : run.Errors) progress.line(QStringLiteral("error: ") + oneLine(e));

  // ---- Summary ----
  Tally t;
  // A cancelled assembly converts nothing, so every collected source counts as a failure.
  if (assembled.Cancelled)
    t.Failed = static_cast<int>(sources.size());
  else
    t = tallyReports(jobSources, job.InOneDoc, progress);
  // Worked example: 4 collected sources plus 1 missing input, with 3 converted and 1 failed, gives
  // "3 of 5 image(s) converted, 0 skipped, 2 failed" and exit 1.
  t.Failed += static_cast<int>(missing.size());
  err(QStringLiteral("%1 of %2 image(s) converted, %3 skipped, %4 failed -> %5")
          .arg(t.Converted)
          .arg(sources.size() + missing.size())
          .arg(t.Skipped)
          .arg(t.Failed)
          .arg(job.DesFolder));
  // Skips do not affect the exit code; only a failure makes it kExitSomeFailed.
  return t.Failed > 0 ? kExitSomeFailed : kExitAllConverted;
}

}  // namespace talvenor
