/*
 * Downloads web addresses one at a time into a folder on the calling thread. DownloadImages checks
 * or makes the folder, drops blank addresses, drives ListProgress, and calls fetchOne for each
 * address, collecting saved paths or failures; the failures then go to the report. fetchOne runs
 * one QNetworkReply inside a local QEventLoop and streams the body into a temporary file in the
 * folder, enforcing the size cap and polling for Cancel. It maps errors to plain reasons, checks
 * that the file decodes, names it from the address and the detected type, and renames it into
 * place. m_cancelled is shared between cancel(), the poll timer and the address loop.
 */
#include "url_downloader.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

#include "imaging.h"
#include "utility.h"

namespace talvenor {

namespace {

// Room left for "_NNN" and an extension within a 255-byte file name.
constexpr int kMaxBaseBytes = 200;

// Drops one QChar at a time until the UTF-8 form fits; chopping a surrogate pair removes its low
// half first, which leaves the high half for the check below.
QString cutToBytes(QString text, int maxBytes) {
  while (text.toUtf8().size() > maxBytes) text.chop(1);
  // Never leave half of a surrogate pair.
  if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
  return text;
}

}  // namespace

UrlDownloader::UrlDownloader(DownloadOptions options, QObject* parent)
    : QObject(parent), m_options(options), m_network(new QNetworkAccessManager(this)) {}

UrlDownloader::~UrlDownloader() = default;

// For example, ".../cat.large.png?x=1" gives "cat.large", ".../.hidden" gives "hidden" (a leading
// dot is not taken as an extension), and a path ending in "/" gives "image".
QString UrlDownloader::BaseNameForUrl(const QUrl& url) {
  // The path's last segment, decoded; query and fragment are not part of the path.
  QString name = url.path(QUrl::FullyDecoded);
  // A backslash counts as a separator too, since a decoded path can contain one.
  const int slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  name = name.mid(slash + 1);
  QString clean;
  for (const QChar c : name) {
    if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c == QChar(0x7f))
      continue;
    clean += c;
  }
  // Without its extension: the type found in the bytes decides that.
  const int dot = clean.lastIndexOf(u'.');
  if (dot > 0) clean = clean.left(dot);
  while (!clean.isEmpty() && (clean.front() == u'.' || clean.front().isSpace())) clean.remove(0, 1);
  // Trimmed again after cutting, because the cut can leave a trailing space exposed.
  clean = cutToBytes(clean.trimmed(), kMaxBaseBytes).trimmed();
  return clean.isEmpty() ? QStringLiteral("image") : clean;
}

QString UrlDownloader::ExtensionForContent(const QByteArray& head) {
  // Compares `size` bytes at offset `at`, and is false when head is too short; the explicit size
  // keeps embedded zero bytes in the pattern. The checks run in order and the first match wins.
  auto starts = [&](const char* magic, int size, int at = 0) {
    return head.size() >= at + size && head.mid(at, size) == QByteArray(magic, size);
  };
  if (starts("\xFF\xD8\xFF", 3)) return QStringLiteral(".jpg");
  if (starts("\x89PNG\r\n\x1A\n", 8)) return QStringLiteral(".png");
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return QStringLiteral(".gif");
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return QStringLiteral(".tif");
  if (starts("BM", 2)) return QStringLiteral(".bmp");
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return QStringLiteral(".webp");
  if (starts("8BPS", 4)) return QStringLiteral(".psd");
  if (starts("\0\0\1\0", 4)) return QStringLiteral(".ico");
  // The four bytes after the box type name the brand; other brands fall through to the later
  // checks.
  if (starts("ftyp", 4, 4)) {
    const QByteArray brand = head.mid(8, 4);
    if (brand == "avif" || brand == "avis") return QStringLiteral(".avif");
    if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1")
      return QStringLiteral(".heic");
  }
  if (starts("\0\0\0\x0CjP  ", 8)) return QStringLiteral(".jp2");
  if (starts("%PDF", 4)) return QStringLiteral(".pdf");
  return {};
}

DownloadResult UrlDownloader::DownloadImages(const QStringList& urls, const QString& dir,
                                             ListProgress& progress, AddReport* report) {
  DownloadResult result;
  // Reset on each run, so a cancel left from an earlier run does not end this one.
  m_cancelled = false;
  const QString folder = ExcludeTrailingSlashes(dir);
  // A missing folder that cannot be made ends the run before progress begins.
  if (folder.isEmpty() || (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))) {
    result.FolderFailed = true;
    return result;
  }
  // Blank entries are dropped first, so the progress count matches the fetches.
  QStringList addresses;
  for (const QString& url : urls)
    if (!url.trimmed().isEmpty()) addresses << url.trimmed();

  progress.begin(static_cast<int>(addresses.size()), kDownloadingText);
  progress.processEvents();
  for (const QString& address : addresses) {
    if (m_cancelled || progress.isCancelled()) {
      result.Cancelled = true;
      break;
    }
    QString saved;
    const QString reason = fetchOne(address, folder, progress, saved);
    // A file finished before the cancel was noticed still counts as saved; a cancelled address is
    // neither saved nor failed, and progress is not stepped for it.
    if (m_cancelled || progress.isCancelled()) {
      if (!saved.isEmpty()) result.Saved << saved;
      result.Cancelled = true;
      break;
    }
    if (saved.isEmpty())
      result.Failed << DownloadFailure{address, reason};
    else
      result.Saved << saved;
    progress.step(1);
    progress.processEvents();
  }
  progress.end();

  if (report && !result.Failed.isEmpty()) {
    QStringList failed;
    for (const DownloadFailure& failure : result.Failed)
      failed << QStringLiteral("%1 (%2)").arg(failure.Url, failure.Reason);
    // Failures go to the report as "address (reason)" strings, with no entries added.
    report->showReport({}, failed);
  }
  return result;
}

QString UrlDownloader::fetchOne(const QString& text, const QString& folder, ListProgress& progress,
                                QString& savedPath) {
  // fromUserInput accepts text without a scheme; the scheme check then rejects anything but http
  // and https.
  const QUrl url = QUrl::fromUserInput(text);
  if (!url.isValid()) return QStringLiteral("not a web address");
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    return QStringLiteral("only http and https addresses can be downloaded");

  // Made inside the destination so the final rename stays in that folder; until
  // setAutoRemove(false), destroying it removes the file, so every early return leaves nothing
  // behind.
  QTemporaryFile part(folder + QStringLiteral("/.talvenor-download-XXXXXX.part"));
  if (!part.open()) return QStringLiteral("cannot create a file in the folder");

  QNetworkRequest request(url);
  request.setTransferTimeout(m_options.TransferTimeoutMs);
  request.setMaximumRedirectsAllowed(m_options.MaxRedirects);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = m_network->get(request);

  QString failure;
  qint64 received = 0;
  bool writeFailed = false;
  QEventLoop loop;
  // The first reason wins; abort() makes the reply finish, which quits the loop.
  auto abortWith = [&](const QString& why) {
    if (failure.isEmpty()) failure = why;
    reply->abort();
  };
  const QString tooLarge =
      QStringLiteral("larger than %1").arg(QLocale::c().formattedDataSize(m_options.MaxBytes, 0));
  // Refuses a declared Content-Length over the cap before any body arrives; without that header,
  // only the bytes counted below limit the size.
  connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_options.MaxBytes) abortWith(tooLarge);
  });
  // Each chunk is read out at once, so the reply does not buffer the body; chunks after a failure
  // are ignored.
  connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    if (!failure.isEmpty()) return;
    const QByteArray chunk = reply->readAll();
    received += chunk.size();
    if (received > m_options.MaxBytes) {
      abortWith(tooLarge);
      return;
    }
    if (part.write(chunk) != chunk.size()) {
      writeFailed = true;
      abortWith(QStringLiteral("cannot write to the folder"));
    }
  });
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer poll;
  // Every 30 ms checks both cancel sources and copies a progress Cancel into m_cancelled, so
  // DownloadImages also stops.
  connect(&poll, &QTimer::timeout, &loop, [&] {
    if (m_cancelled || progress.isCancelled()) {
      m_cancelled = true;
      abortWith(QStringLiteral("cancelled"));
    }
  });
  poll.start(30);
  // A reply that already finished would never emit finished into this loop, and exec() would not
  // return.
  if (!reply->isFinished()) loop.exec();
  poll.stop();

  // Bytes still unread after finishing go through the same cap and write checks.
  const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
  if (failure.isEmpty() && !rest.isEmpty()) {
    received += rest.size();
    if (received > m_options.MaxBytes)
      failure = tooLarge;
    else if (part.write(rest) != rest.size())
      failure = QStringLiteral("cannot write to the folder");
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // This code's own aborts have already set a reason, so an OperationCanceledError that gets here
  // comes from the transfer timeout.
  if (failure.isEmpty() && reply->error() != QNetworkReply::NoError) {
    switch (reply->error()) {
      case QNetworkReply::OperationCanceledError:
        failure = QStringLiteral("timed out");
        break;
      case QNetworkReply::TooManyRedirectsError:
        failure = QStringLiteral("too many redirects");
        break;
      case QNetworkReply::InsecureRedirectError:
        failure = QStringLiteral("redirected from https to http");
        break;
      default:
        // Server errors read as "HTTP 404" rather than Qt's wording.
        failure = status >= 400 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
    }
  }
  // Catches a non-2xx status without a reply error, e.g. 304 gives "HTTP 304"; a status of 0 means
  // no HTTP status was reported.
  if (failure.isEmpty() && status != 0 && (status < 200 || status >= 300))
    failure = QStringLiteral("HTTP %1").arg(status);
  reply->deleteLater();
  if (!failure.isEmpty()) return failure;
  // The data must be in the file before it is reopened by name below.
  if (!part.flush()) return QStringLiteral("cannot write to the folder");
  Q_UNUSED(writeFailed);

  // An image the reader can decode, and which type.
  QFile head(part.fileName());
  QByteArray start;
  // 64 bytes covers every pattern ExtensionForContent checks.
  if (head.open(QIODevice::ReadOnly)) start = head.read(64);
  head.close();
  imaging::WorkImage image;
  imaging::LoadOptions options;
  // Decoding to at most 64x64 with the nearest filter checks that the file decodes without keeping
  // a full-size image.
  options.Resample = [](int width, int height) -> std::optional<imaging::LoadResample> {
    int w = width, h = height;
    FitInside(width, height, 64, 64, w, h);
    if (w >= width && h >= height) return std::nullopt;
    return imaging::LoadResample{w, h, imaging::ResampleFilter::Nearest};
  };
  if (start.isEmpty() || imaging::loadImage(part.fileName(), image, options))
    return QStringLiteral("not an image");
  QString ext = ExtensionForContent(start);
  // With an unknown type, the address's own extension is used when supported, otherwise ".img".
  if (ext.isEmpty()) {
    const QString own = ExtensionOf(url.path(QUrl::FullyDecoded)).toLower();
    ext = IsSupportedExt(own) ? own : QStringLiteral(".img");
  }

  const QString prefix = IncludeTrailingSlash(folder);
  QString base = BaseNameForUrl(url);
  // A unique name is looked for only when the plain name is taken.
  if (QFileInfo::exists(prefix + base + ext)) base = MakeUniqueName(prefix, ext, base, 1, {});
  const QString target = prefix + base + ext;
  // The file is closed before renaming.
  part.close();
  if (!part.rename(target)) return QStringLiteral("cannot save the file");
  // Only after a successful rename, so the destructor no longer deletes the saved file.
  part.setAutoRemove(false);
  savedPath = target;
  return {};
}

}  // namespace talvenor
