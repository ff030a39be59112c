// Settling a clash between an output name and an existing file (beside the path helpers of
// utility.h, which it builds on).
#pragma once

#include <QString>
#include <QStringList>

#include "prompter.h"

namespace talvenor {

// Turns a same-name choice into the output path.
//   Overwrite: Folder + Name + Ext when Force is set or that file is writable; otherwise asks the
//              "Can't overwrite file" question: Yes gives a numbered name (Name is not changed),
//              No gives "skip".
//   Rename:    Name becomes MakeUniqueName(Folder, Ext, Name, 1, Taken); Path the file of it.
//   Skip:      "skip".
//   other:     empty Path.
// Folder may lack its trailing separator; Ext has its dot. The question goes to `prompter`.
void ResolveFileCollision(bool Force, int Choice, QString& Path, QString& Name,
                          const QStringList& Taken, const QString& Ext, const QString& Folder,
                          Prompter& prompter);

}  // namespace talvenor
