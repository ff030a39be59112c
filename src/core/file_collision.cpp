/*
 * Turns the user's same-name choice into an output path. Path is cleared first, so an unknown
 * Choice leaves it empty.
 */
#include "file_collision.h"

#include "engine_texts.h"
#include "records.h"
#include "utility.h"

namespace talvenor {

void ResolveFileCollision(bool Force, int Choice, QString& Path, QString& Name,
                          const QStringList& Taken, const QString& Ext, const QString& Folder,
                          Prompter& prompter) {
  Path.clear();
  const QString folder = IncludeTrailingSlash(Folder);
  switch (Choice) {
    case mrOverwrite: {
      const QString target = folder + Name + Ext;
      // Force skips the writability check entirely.
      if (Force || IsFileWritable(target)) {
        Path = target;
        break;
      }
      const int answer =
          prompter.showMessage(Message{MessageKind::Error, texts::cantOverwrite(target),
                                       mbYes | mbNo, MessageId::CantOverwrite});
      // Yes builds a numbered name for Path only and leaves Name unchanged. Rename, below, writes
      // the numbered name back into Name as well.
      if (answer == mrYes)
        Path = folder + MakeUniqueName(folder, Ext, Name, 1, Taken) + Ext;
      else
        Path = kSkipEntry;
      break;
    }
    case mrRename:
      Name = MakeUniqueName(folder, Ext, Name, 1, Taken);
      Path = folder + Name + Ext;
      break;
    case mrSkip:
      Path = kSkipEntry;
      break;
    default:
      break;
  }
}

}  // namespace talvenor
