// profile_store_helper PLUGIN_DIR FROM_FOLDER TO_FOLDER
// Loads every profile of FROM_FOLDER through the profile store plug-in and saves each, under its
// listed name, into TO_FOLDER with a second store. Prints the names in list order, one a line.
// Exit codes: 0 done, 1 usage, 2 plug-in missing, 3 a folder refused, 4 a save failed.
#include <cstdio>

#include <QCoreApplication>
#include <QTextStream>

#include "profile_store_loader.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) return 1;

  talvenor::ProfileStoreHandle from = talvenor::ProfileStoreLoader::open(args[1]);
  talvenor::ProfileStoreHandle to = talvenor::ProfileStoreLoader::open(args[1]);
  if (!from || !to) {
    std::fprintf(stderr, "%s\n", qPrintable(from.Detail + to.Detail));
    return 2;
  }
  if (!from.Store->Initialize(args[2]) || !to.Store->Initialize(args[3])) return 3;
  from.Store->LoadProfiles();
  to.Store->LoadProfiles();

  QTextStream out(stdout);
  for (const talvenor::TProfile& profile : from.Store->GetProfiles().List) {
    if (to.Store->SaveProfile(profile.Name, profile, true) != talvenor::SaveProfileStored) return 4;
    out << profile.Name << '\n';
  }
  from.Store->Shutdown();
  to.Store->Shutdown();
  return 0;
}
