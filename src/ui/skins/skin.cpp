#include "skin.h"

#include <zlib.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>

namespace talvenor::ui {

namespace {
constexpr qsizetype kMaxSheet = 4 * 1024 * 1024;
}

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
  app.setStyleSheet(*sheet);
  return true;
}

}  // namespace talvenor::ui
