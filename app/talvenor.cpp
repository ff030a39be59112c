// talvenor: the desktop program.
//
//   talvenor [FILE|FOLDER...]       the main window; the files and folders are added to the
//                                   image list as a drop is ("Open with Talvenor")
//   talvenor mini PROFILE FILE...   mini mode: converts the files with a stored profile (by its
//                                   name or its index in the profile list) and ends
// The first argument must be exactly "mini" (case-sensitive); any other command line opens the
// main window.
#include <QApplication>
#include <QIcon>
#include <QStringList>

#include "imaging.h"
#include "listview/image_list_area.h"
#include "local_files.h"
#include "mainwindow/install_preview.h"
#include "mainwindow/main_window.h"
#include "mini/mini_form.h"
#include "panels/convert_command.h"
#include "panels/install_panels.h"
#include "panels/profile_commands.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Talvenor"));
  QApplication::setApplicationDisplayName(QStringLiteral("Talvenor"));
  QApplication::setDesktopFileName(QStringLiteral("talvenor"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/talvenor/talvenor.png")));
  if (!talvenor::imaging::initialize(argv[0])) return 3;

  // File names keep their bytes, also those that are not valid UTF-8 (local_files.h).
  QStringList args;
  for (int i = 0; i < argc; ++i) args << talvenor::DecodeFileName(QByteArray(argv[i]));
  int rc = 0;
  if (talvenor::ui::IsMiniCommandLine(args.mid(1))) {
    talvenor::ui::TForm1::Options options;
    options.Where = talvenor::ui::AppLocations::forProgram();
    options.Arguments = args.mid(2);
    rc = talvenor::ui::RunMiniMode(options);
    talvenor::imaging::shutdown();
    return rc;
  }
  {
    talvenor::ui::TMainForm::Options options;
    options.Where = talvenor::ui::AppLocations::forProgram();
    talvenor::ui::TMainForm window(options);
    talvenor::ui::PanelSet* panels = talvenor::ui::InstallPanelSet(window);
    talvenor::ui::InstallPreview(window, *panels);
    talvenor::ui::InstallConvertCommand(window, *panels);
    talvenor::ui::InstallProfileCommands(window, *panels);
    window.show();
    if (args.size() > 1 && window.imageList()) window.imageList()->addPaths(args.mid(1));
    rc = app.exec();
  }
  talvenor::imaging::shutdown();
  return rc;
}
