// talvenor-cli: headless runs of the conversion engine.
//
//   talvenor-cli run JOB.json     runs one conversion job described in JSON
//   talvenor-cli convert ...      converts files and folders (when built with cli_convert.cpp)
//   talvenor-cli profiles ...     profile commands (when built with cli_profiles.cpp)
//   talvenor-cli --help
//
// Exit statuses: the table of cli_exit_status.h, printed by --help.
#include <csignal>
#include <cstdio>
#include <set>

#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

#include "image_manager.h"
#include "imaging.h"
#include "job_file.h"
#include "local_files.h"
#include "scripted_interaction.h"

#include "cli_convert.h"
#include "cli_exit_status.h"
#include "cli_profiles.h"

using namespace talvenor;

namespace {

const char* const kHelp = R"(Usage:
  talvenor-cli run JOB.json
  talvenor-cli convert ...         (convert files and folders; see talvenor-cli convert --help)
  talvenor-cli profiles ...        (profile commands; see talvenor-cli profiles --help)
  talvenor-cli --help

run: converts the images of one job described in JSON. Keys are the field names of the
job records: Format ("ifJpg", "ifBmp", "ifPng", "ifPdf", "ifTga", "ifTiff", "ifGif", "ifPsd",
"ifPcx", "ifIco"), DesFolder, EdtName, ImageCount, SrcFiles, DesFiles (one output path per
source, or the literal "skip"), InOneDoc, PFormatInfo, PSizeInfo, PRotate, PWMInfo, PCorrect,
PBorder, PCrop, ConvertMode; nested records by their field names, enumerations by their value
names, ResizeType also as 255 (no resize), colours and font styles as integers. A missing key
or null means "not set". Relative paths are taken from the job file's folder.

  "Answers": the answer to each kind of question, used every time it is asked:
     "SourceMissingBeforeRun": "OK" | "Cancel"
     "SourceMissingDuringRun": "Yes" | "No"
     "SizeExceeded":           "OK" | "Cancel"
     "SameName":               "Rename" | "Overwrite" | "Skip" | "Cancel"
     "CantOverwrite":          "Yes" | "No"
   A question without an answer takes the safe one (skip, continue, rename); a NOTE line says so.
  "CancelAfter": N presses the progress window's Cancel after N converted sources.

Standard error: one line per message the run shows,
  MESSAGE <information|warning|error|confirmation>: <text> -> <answer>
(line breaks inside a text are written as \r and \n). Standard output: "Converted: N" and
"Total: M".

)";

QString kindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information:
      return QStringLiteral("information");
    case MessageKind::Warning:
      return QStringLiteral("warning");
    case MessageKind::Error:
      return QStringLiteral("error");
    case MessageKind::Confirmation:
      return QStringLiteral("confirmation");
  }
  return {};
}

QString answerName(int answer, bool sameName) {
  switch (answer) {
    case mrOk:
      return sameName ? QStringLiteral("Overwrite") : QStringLiteral("OK");
    case mrCancel:
      return QStringLiteral("Cancel");
    case mrRename:
      return QStringLiteral("Rename");
    case mrSkip:
      return QStringLiteral("Skip");
    case mrYes:
      return QStringLiteral("Yes");
    case mrNo:
      return QStringLiteral("No");
  }
  return QString::number(answer);
}

QString questionKey(const ScriptedInteraction::Record& r) {
  if (r.SameName) return QStringLiteral("SameName");
  switch (r.Id) {
    case MessageId::SourceMissingBeforeRun:
      return QStringLiteral("SourceMissingBeforeRun");
    case MessageId::SourceMissingDuringRun:
      return QStringLiteral("SourceMissingDuringRun");
    case MessageId::SizeExceeded:
      return QStringLiteral("SizeExceeded");
    case MessageId::CantOverwrite:
      return QStringLiteral("CantOverwrite");
    default:
      return QStringLiteral("other");
  }
}

QString oneLine(QString text) {
  text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  return text;
}

// Qt's own diagnostics (platform plug-in notes and the like) would mix with the MESSAGE lines;
// they are shown only with TALVENOR_CLI_VERBOSE set.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg || !qEnvironmentVariableIsEmpty("TALVENOR_CLI_VERBOSE"))
    std::fprintf(stderr, "qt: %s\n", message.toLocal8Bit().constData());
}

// File names that are not valid UTF-8 are printed with their bytes as \xNN.
void printErr(const QString& line) {
  std::fprintf(stderr, "%s\n", PrintableFileName(line).toLocal8Bit().constData());
  std::fflush(stderr);
}

int runJob(const QString& jobPath) {
  JobFile job;
  QString error;
  if (!ReadJobFile(jobPath, job, error)) {
    printErr(QStringLiteral("talvenor-cli: %1: %2").arg(jobPath, error));
    return kRunBadJob;
  }

  ScriptedInteraction interaction;
  job.applyTo(interaction);
  std::set<QString> noted;
  interaction.setObserver([&noted](const ScriptedInteraction::Record& r) {
    if (r.Defaulted && noted.insert(questionKey(r)).second)
      printErr(QStringLiteral("NOTE: the job gives no answer for %1; answering %2")
                   .arg(questionKey(r), answerName(r.Answer, r.SameName)));
    const QString text = r.SameName ? QStringLiteral("The file already exists\n") + r.Text : r.Text;
    printErr(QStringLiteral("MESSAGE %1: %2 -> %3")
                 .arg(kindName(r.Kind), oneLine(text), answerName(r.Answer, r.SameName)));
  });

  TPBImageManager manager(&interaction, &interaction);
  const TConvertReturnInfo result = manager.ConvertImages(job.Job);
  if (!manager.lastError().isEmpty())
    printErr(QStringLiteral("ERROR: the run ended early: ") + oneLine(manager.lastError()));

  std::printf("Converted: %d\nTotal: %d\n", result.Converted, result.Total);
  std::fflush(stdout);
  return kRunDone;
}

// Ctrl+C, kill and a closed terminal end the run at once: the output being written is removed
// (its temporary file) and the program exits with 128 + the signal's number.
extern "C" void onTerminatingSignal(int signal) {
  imaging::removeTemporaryFiles();
  ::_exit(128 + signal);
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onTerminatingSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  installSignalHandlers();
  // Headless: watermark text needs fonts, which need a QGuiApplication, but no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(quietQtMessages);
  // The same for the imaging library's warnings about damaged files ("error in tile ..."): a
  // damaged source is skipped without a message, and standard error keeps one line per message.
  if (qEnvironmentVariableIsEmpty("TALVENOR_CLI_VERBOSE")) qputenv("VIPS_WARNING", "0");
  QGuiApplication app(argc, argv);
  // The arguments as the file system will see them: a file name that is not valid UTF-8 keeps
  // its bytes (QCoreApplication::arguments() would replace them).
  QStringList args;
  for (int i = 1; i < argc; ++i) args << DecodeFileName(QByteArray(argv[i]));

  if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h") ||
      args[0] == QLatin1String("help")) {
    std::FILE* to = args.isEmpty() ? stderr : stdout;
    std::fputs(kHelp, to);
    std::fputs(ExitStatusHelp().toUtf8().constData(), to);
    return args.isEmpty() ? kRunUsage : kRunDone;
  }

  const QString command = args.takeFirst();
  if (command == QLatin1String("profiles")) {
    return runProfilesCommand(args);  // the arguments after "profiles"
  }
  if (command == QLatin1String("convert")) {
    if (!imaging::initialize(argv[0])) {
      printErr(QStringLiteral("talvenor-cli: the imaging libraries could not be started"));
      return kNoImaging;
    }
    const int rc = runConvertCommand(args);  // the arguments after "convert"
    imaging::shutdown();
    return rc;
  }
  if (command != QLatin1String("run")) {
    printErr(QStringLiteral("talvenor-cli: unknown command \"%1\" (see talvenor-cli --help)")
                 .arg(command));
    return kRunUsage;
  }
  if (args.size() != 1) {
    printErr(QStringLiteral("talvenor-cli: usage: talvenor-cli run JOB.json"));
    return kRunUsage;
  }

  if (!imaging::initialize(argv[0])) {
    printErr(QStringLiteral("talvenor-cli: the imaging libraries could not be started"));
    return kNoImaging;
  }
  const int rc = runJob(args[0]);
  imaging::shutdown();
  return rc;
}
