// Downloads images from web addresses into a folder, for the image list.
//
// Each address is fetched (http and https only) with a transfer timeout, a limit on redirects
// (never from https to http) and a size cap; the bytes go to a temporary file in the destination
// folder, are checked to be an image the reader can decode, and the file is renamed into place
// unchanged. The name comes from the address's path (never from the server): its last segment
// without query or fragment, with separators, control characters and leading dots removed, cut
// to fit, "image" when nothing is left, and the extension of the detected image type; a name
// already taken gets "_001", "_002", ... An address that fails to fetch, decode or save is
// reported with its reason and the others go on. Nothing outside the folder is written, and a
// failed or cancelled transfer leaves no file behind.
//
// DownloadImages runs on the window's thread and returns when done; the network events run in
// a local event loop meanwhile, and the progress (ListProgress) is polled for Cancel, which
// aborts the transfer running at that moment.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "list_progress.h"

class QNetworkAccessManager;

namespace talvenor {

inline const QString kDownloadingText = QStringLiteral("Downloading...");

struct DownloadOptions {
  int TransferTimeoutMs = 30000;  // no data for this long ends the transfer
  int MaxRedirects = 5;
  qint64 MaxBytes = 512ll << 20;  // larger responses are refused
};

struct DownloadFailure {
  QString Url;     // as given
  QString Reason;  // plain words
};

struct DownloadResult {
  QStringList Saved;  // full paths of the saved files, in address order
  QList<DownloadFailure> Failed;
  bool Cancelled = false;
  bool FolderFailed = false;  // the folder does not exist and cannot be made: nothing fetched
};

class UrlDownloader : public QObject {
  Q_OBJECT

 public:
  explicit UrlDownloader(DownloadOptions options = {}, QObject* parent = nullptr);
  ~UrlDownloader() override;

  // Fetches each non-empty address in order into `dir` (made when missing). Progress under
  // "Downloading...", one step per address. When addresses failed, the report gets them as
  // invalid entries, each with its reason.
  DownloadResult DownloadImages(const QStringList& urls, const QString& dir, ListProgress& progress,
                                AddReport* report);

  // Aborts the running transfer and ends the run (the files saved so far stay).
  void cancel() { m_cancelled = true; }

  // The file name (without extension) an address gives: see the class comment.
  static QString BaseNameForUrl(const QUrl& url);
  // The extension (with dot) of the image type the bytes start with, or empty when unknown.
  static QString ExtensionForContent(const QByteArray& head);

 private:
  struct Fetched;
  QString fetchOne(const QString& text, const QString& folder, ListProgress& progress,
                   QString& savedPath);

  DownloadOptions m_options;
  QNetworkAccessManager* m_network;
  bool m_cancelled = false;
};

}  // namespace talvenor
