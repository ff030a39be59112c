#include "skin.h"

#include <zlib.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace talvenor::ui {

namespace {
constexpr qsizetype kMaxSheet = 4 * 1024 * 1024;

// A list made after the sheet was set measures its rows before the sheet polishes it (the rows
// then ignore the sheet's padding): lay the rows out again once the view is polished.
class RelayoutViews : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Polish)
      if (auto* view = qobject_cast<QAbstractItemView*>(watched))
        QTimer::singleShot(0, view, [view] { view->doItemsLayout(); });
    return false;
  }
};
}  // namespace

std::optional<QByteArray> GunzipSkin(const QByteArray& data) {
  if (data.size() < 18 || static_cast<unsigned char>(data[0]) != 0x1f ||
      static_cast<unsigned char>(data[1]) != 0x8b)
    return std::nullopt;
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  z.avail_in = static_cast<uInt>(data.size());
  QByteArray out;
  char buffer[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
    if (out.size() > kMaxSheet) {
      rc = Z_MEM_ERROR;
      break;
    }
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

std::optional<QString> LoadSkinSheet(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext != QStringLiteral("skn") && ext != QStringLiteral("ini")) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSheet) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (ext == QStringLiteral("ini")) return QString::fromUtf8(bytes);
  const std::optional<QByteArray> sheet = GunzipSkin(bytes);
  if (!sheet) return std::nullopt;
  return QString::fromUtf8(*sheet);
}

bool ApplySkin(QApplication& app, const QString& path) {
  const std::optional<QString> sheet = LoadSkinSheet(path);
  if (!sheet) return false;
  // Clear first: going from one sheet straight to another keeps some sizes of the old one
  // (list rows laid out with the previous padding).
  static RelayoutViews* relayout = nullptr;
  if (!relayout) {
    relayout = new RelayoutViews(&app);
    app.installEventFilter(relayout);
  }
  app.setStyleSheet(QString());
  app.setStyleSheet(*sheet);
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) view->doItemsLayout();
  }
  return true;
}

}  // namespace talvenor::ui
