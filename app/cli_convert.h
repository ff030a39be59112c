// talvenor-cli convert: converts files and folders from the command line, headless.
//
// The job is built by the same job assembly as the main window's (output names, clashes settled
// by the --on-exists policy instead of a question, watermark texts per source) and run by the
// engine, on several worker threads with --jobs. Progress goes to standard error (a bar on a
// terminal, plain lines otherwise), with one line per skipped or failed source and a closing
// summary. Nothing is ever asked.
#pragma once

#include <QStringList>

#include "cli_exit_status.h"

namespace talvenor {

// Exit codes: see cli_exit_status.h.

// Runs the command; `args` are the arguments after "convert". Returns the exit code.
int runConvertCommand(const QStringList& args);

}  // namespace talvenor
