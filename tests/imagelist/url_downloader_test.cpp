/*
 * Tests UrlDownloader against TestServer, a scripted HTTP server on the loopback address. It also
 * tests two static helpers: BaseNameForUrl turns an address into a file name, and
 * ExtensionForContent picks the extension from downloaded bytes. DownloadImages fetches each
 * address into a folder while driving a progress object and at most one report. It returns a
 * DownloadResult with the saved paths, the failures with their reasons, and the Cancelled and
 * FolderFailed flags. The tests compare the folder and its surroundings before and after a run, to
 * show that only finished pictures land in the folder.
 */
#include "url_downloader.h"

#include <functional>
#include <map>

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include "list_fixtures.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvenor {
namespace {

// Encodes a solid w x h picture in `format` through QImage into memory, giving real image bytes
// for the server to send.
QByteArray encoded(const char* format, QColor colour = Qt::green, int w = 40, int h = 30) {
  QImage picture(w, h, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, format);
  return bytes;
}

QByteArray response(int status, const QByteArray& body, const QByteArray& extra = {},
                    const char* type = "image/jpeg") {
  // Builds a complete response. The reason phrase is always X, the length always matches the body,
  // and `extra` must end in CRLF itself.
  return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type +
         "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra +
         "Connection: close\r\n\r\n" + body;
}

// A small HTTP/1.1 server on 127.0.0.1: each path (with its query, as received) answers with
// the bytes its handler gives; an empty answer keeps the connection open and silent. A handler
// may also write to the socket itself and return empty.
class TestServer : public QObject {
 public:
  using Handler = std::function<QByteArray(QTcpSocket*)>;
  TestServer() {
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    // All pending connections are taken in a loop, because one newConnection signal can stand for
    // several of them.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Each socket gets its own heap buffer, freed when the socket is destroyed, because
        // readyRead may deliver a request in pieces.
        auto* request = new QByteArray;
        connect(socket, &QObject::destroyed, [request] { delete request; });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
          request->append(socket->readAll());
          // Nothing is answered until the blank line that ends the headers has arrived; request
          // bodies are not read.
          if (!request->contains("\r\n\r\n")) return;
          // The target is the second space-separated word: GET /b/photo.jpg?v=2 HTTP/1.1 gives
          // /b/photo.jpg?v=2. It is matched exactly, query and percent escapes included.
          const QByteArray path = request->split(' ').value(1);
          requests << path;
          const auto handler = routes.find(path);
          const QByteArray answer = handler == routes.end()
                                        ? response(404, "no such thing", {}, "text/plain")
                                        : handler->second(socket);
          // With an empty answer nothing is written and the socket stays open, so the client gets
          // silence or whatever the handler wrote itself.
          if (answer.isEmpty()) return;
          socket->write(answer);
          socket->disconnectFromHost();
        });
      }
    });
  }
  // listen was given no port, so the port comes from the server after it bound one.
  QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
  }
  std::map<QByteArray, Handler> routes;
  // Every target is recorded in arrival order, including targets without a route.
  QList<QByteArray> requests;

 private:
  QTcpServer m_server;
};

// Every file under `root` with its size, except those under `skip`.
QStringList treeOf(const QString& root, const QString& skip = {}) {
  QStringList items;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // This matches the skip path itself or anything below it, so a sibling such as downloads2 is
    // still listed.
    if (!skip.isEmpty() && (path == skip || path.startsWith(skip + "/"))) continue;
    items << path + ":" + QString::number(QFileInfo(path).size());
  }
  // Sorting lets two walks compare equal whatever order the iterator used.
  items.sort();
  return items;
}

// Cancels when `flag` becomes true.
class FlagProgress : public test::ScriptedProgress {
 public:
  // This overrides the step-count rule of the base class, so only the flag, set from a timer in
  // the test, cancels.
  bool isCancelled() const override { return flag; }
  bool flag = false;
};

TEST(UrlDownloader, NamesFromTheAddressNeverFromTheServer) {
  struct Case {
    const char* url;
    const char* base;
  } cases[] = {
      {"http://h/a/photo.jpg", "photo"},
      {"http://h/a/photo.jpg?size=large#top", "photo"},
      {"http://h/..%2F..%2F.bashrc?x=1", "bashrc"},
      {"http://h/a/..%5C..%5Cevil.png", "evil"},  // "\\" separates too
      {"http://h/%0Aline%09.gif", "line"},
      {"http://h/", "image"},
      {"http://h", "image"},
      {"http://h/...", "image"},
      {"http://h/get.php?id=3", "get"},
      {"http://h/caf%C3%A9%20au%20lait.jpeg", "café au lait"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UrlDownloader::BaseNameForUrl(QUrl(QString::fromUtf8(c.url))),
              QString::fromUtf8(c.base))
        << c.url;
  // 400 two-byte characters make 800 UTF-8 bytes. The name is cut to at most 200 bytes but keeps
  // more than 50 characters.
  const QString longName =
      UrlDownloader::BaseNameForUrl(QUrl("http://h/" + QString(400, u'é') + ".jpg"));
  EXPECT_LE(longName.toUtf8().size(), 200);
  EXPECT_GT(longName.size(), 50);
}

TEST(UrlDownloader, ExtensionFromTheBytes) {
  EXPECT_EQ(UrlDownloader::ExtensionForContent(encoded("JPG")), ".jpg");
  EXPECT_EQ(UrlDownloader::ExtensionForContent(encoded("PNG")), ".png");
  EXPECT_EQ(UrlDownloader::ExtensionForContent(encoded("BMP")), ".bmp");
  // The GIF case is recognised from its leading signature alone, and text gives no extension.
  EXPECT_EQ(UrlDownloader::ExtensionForContent("GIF89a......"), ".gif");
  EXPECT_EQ(UrlDownloader::ExtensionForContent("<html>"), "");
}

TEST(UrlDownloader, SavesTheBytesUnchangedAndReportsEachFailure) {
  test::ScratchDir scratch;
  const QString folder = scratch.file("downloads");
  test::writeBytes(scratch.file("outside.txt"), "keep me");
  const QStringList before = treeOf(scratch.path(), folder);

  TestServer server;
  const QByteArray first = encoded("JPG", Qt::red);
  const QByteArray second = encoded("JPG", Qt::blue);
  const QByteArray png = encoded("PNG");
  server.routes["/a/photo.jpg"] = [&](QTcpSocket*) { return response(200, first); };
  server.routes["/b/photo.jpg?v=2"] = [&](QTcpSocket*) { return response(200, second); };
  server.routes["/page.html"] = [](QTcpSocket*) {
    return response(200, "<html><body>not a picture</body></html>", {}, "text/html");
  };
  server.routes["/loop"] = [&](QTcpSocket*) {
    // The redirect points back to itself, so following it never ends unless the redirects are
    // limited.
    return response(302, "", "Location: " + server.url("/loop").toUtf8() + "\r\n");
  };
  // Redirected: the name still comes from the address the user gave.
  server.routes["/moved.png"] = [&](QTcpSocket*) {
    // The relative Location is resolved against the server, and its target serves PNG bytes, so
    // the file becomes moved.png.
    return response(301, "", "Location: /..%2F..%2F.bashrc?x=1\r\n");
  };
  server.routes["/..%2F..%2F.bashrc?x=1"] = [&](QTcpSocket*) { return response(200, png); };
  // A .gif address with PNG content is saved as .png, because the extension follows the bytes.
  server.routes["/renamed.gif"] = [&](QTcpSocket*) { return response(200, png); };

  UrlDownloader downloader(DownloadOptions{.TransferTimeoutMs = 3000});
  test::ScriptedProgress progress;
  test::RecordingReport report;
  // There are eleven addresses. The empty one is skipped without being counted or reported, so
  // progress counts ten, which split into five saved and five failed, each list in address order.
  const QStringList urls{server.url("/a/photo.jpg"),
                         server.url("/b/photo.jpg?v=2"),
                         server.url("/missing.jpg"),
                         "",
                         server.url("/page.html"),
                         server.url("/loop"),
                         server.url("/..%2F..%2F.bashrc?x=1"),
                         "ftp://127.0.0.1/x.jpg",
                         "file:///etc/passwd",
                         server.url("/moved.png"),
                         server.url("/renamed.gif")};
  const DownloadResult result = downloader.DownloadImages(urls, folder, progress, &report);

  // A repeated base name gets _001. The .bashrc address is saved inside the folder as bashrc.png.
  EXPECT_EQ(result.Saved,
            (QStringList{folder + "/photo.jpg", folder + "/photo_001.jpg", folder + "/bashrc.png",
                         folder + "/moved.png", folder + "/renamed.png"}));
  EXPECT_EQ(test::fileBytes(folder + "/photo.jpg"), first);
  EXPECT_EQ(test::fileBytes(folder + "/photo_001.jpg"), second);
  EXPECT_EQ(test::fileBytes(folder + "/bashrc.png"), png);
  ASSERT_EQ(result.Failed.size(), 5);
  const QStringList reasons{result.Failed[0].Reason, result.Failed[1].Reason,
                            result.Failed[2].Reason, result.Failed[3].Reason,
                            result.Failed[4].Reason};
  EXPECT_EQ(result.Failed[0].Url, server.url("/missing.jpg"));
  EXPECT_EQ(reasons[0], "HTTP 404");
  EXPECT_EQ(reasons[1], "not an image");
  EXPECT_EQ(reasons[2], "too many redirects");
  EXPECT_TRUE(reasons[3].contains("http and https")) << reasons[3].toStdString();
  EXPECT_TRUE(reasons[4].contains("http and https"));
  // All failures go into one report call as invalid entries, each starting with its address.
  EXPECT_EQ(report.shown, 1);
  EXPECT_EQ(report.invalid.size(), 5);
  EXPECT_TRUE(report.invalid[0].startsWith(server.url("/missing.jpg")));
  EXPECT_EQ(progress.texts, QStringList{kDownloadingText});
  EXPECT_EQ(progress.counts, QList<int>{10});
  EXPECT_EQ(progress.steps, 10);

  // Nothing outside the folder changed, nothing left over inside it.
  EXPECT_EQ(treeOf(scratch.path(), folder), before);
  // Only the saved files remain: no partial or temporary files are left.
  EXPECT_EQ(test::filesIn(folder),
            (QStringList{"bashrc.png", "moved.png", "photo.jpg", "photo_001.jpg", "renamed.png"}));
}

TEST(UrlDownloader, SizeCapTimeoutAndCancel) {
  test::ScratchDir scratch;
  const QString folder = scratch.file("dl");
  TestServer server;
  const QByteArray picture = encoded("PNG", Qt::red, 400, 400);
  // The 400 x 400 solid PNG stays under the 100 KiB cap, while the 300 KiB filler is over it.
  const QByteArray big(300 * 1024, 'x');
  server.routes["/big-declared.jpg"] = [&](QTcpSocket*) { return response(200, big); };
  // No Content-Length is sent, so the cap can only be caught while reading.
  server.routes["/big-streamed.jpg"] = [&](QTcpSocket* socket) {
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\n\r\n");
    socket->write(big);
    socket->disconnectFromHost();
    return QByteArray();
  };
  // The server never answers, so only the 400 ms transfer timeout can end this one.
  server.routes["/stall.jpg"] = [](QTcpSocket*) { return QByteArray(); };
  server.routes["/half.jpg"] = [&](QTcpSocket* socket) {
    // This promises 100000 bytes, sends 1000 and then stays silent without closing.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 100000\r\n\r\n");
    socket->write(QByteArray(1000, 'y'));
    return QByteArray();  // then silence
  };
  server.routes["/ok.png"] = [&](QTcpSocket*) { return response(200, picture); };

  UrlDownloader downloader(DownloadOptions{.TransferTimeoutMs = 400, .MaxBytes = 100 * 1024});
  test::ScriptedProgress progress;
  QElapsedTimer clock;
  clock.start();
  DownloadResult result =
      downloader.DownloadImages({server.url("/big-declared.jpg"), server.url("/big-streamed.jpg"),
                                 server.url("/stall.jpg"), server.url("/ok.png")},
                                folder, progress, nullptr);
  // Each of the three failures must end early; 10 s bounds the whole run.
  EXPECT_LT(clock.elapsed(), 10000);
  ASSERT_EQ(result.Failed.size(), 3);
  EXPECT_EQ(result.Failed[0].Reason, "larger than 100 KiB");
  EXPECT_EQ(result.Failed[1].Reason, "larger than 100 KiB");
  EXPECT_EQ(result.Failed[2].Reason, "timed out");
  EXPECT_EQ(result.Saved, QStringList{folder + "/ok.png"});
  EXPECT_EQ(test::filesIn(folder), QStringList{"ok.png"});

  // Cancel while a transfer hangs in the middle: the run ends at once, nothing half-written.
  UrlDownloader patient(DownloadOptions{.TransferTimeoutMs = 60000});
  FlagProgress cancelling;
  // The timer can only fire while DownloadImages runs the event loop, and at 300 ms that is the
  // stretch where half.jpg hangs.
  QTimer::singleShot(300, [&] { cancelling.flag = true; });
  clock.restart();
  result = patient.DownloadImages(
      {server.url("/ok.png"), server.url("/half.jpg"), server.url("/ok.png")}, folder, cancelling,
      nullptr);
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_TRUE(result.Cancelled);
  // ok.png is left from the first run, so the first address is saved as ok_001.png; half.jpg
  // leaves nothing, and the third address is not saved.
  EXPECT_EQ(result.Saved, QStringList{folder + "/ok_001.png"});
  // A transfer cut short by cancelling is not listed as a failure.
  EXPECT_TRUE(result.Failed.isEmpty());
  EXPECT_EQ(test::filesIn(folder), (QStringList{"ok.png", "ok_001.png"}));
  // end() balanced every begin(), even though the run was cancelled.
  EXPECT_EQ(cancelling.open, 0);
}

TEST(UrlDownloader, FolderThatCannotBeMadeFetchesNothing) {
  test::ScratchDir scratch;
  // A plain file stands where the folder's parent should be, so the folder cannot be created.
  test::writeBytes(scratch.file("file"), "x");
  UrlDownloader downloader;
  test::ScriptedProgress progress;
  const DownloadResult result = downloader.DownloadImages(
      {"http://127.0.0.1:1/x.jpg"}, scratch.file("file/sub"), progress, nullptr);
  EXPECT_TRUE(result.FolderFailed);
  // The progress window is never begun when the folder fails.
  EXPECT_TRUE(progress.texts.isEmpty());
}

}  // namespace
}  // namespace talvenor
