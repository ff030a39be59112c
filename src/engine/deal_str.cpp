#include "deal_str.h"

#include <algorithm>

namespace talvenor {

namespace {
// Smallest length (from `from` to text.size()) whose prefix is wider than width, or -1.
qsizetype firstTooWide(const QString& text, const TextWidthFn& textWidth, int width,
                       qsizetype from) {
  for (qsizetype len = from; len <= text.size(); ++len)
    if (textWidth(text.left(len)) > width) return len;
  return -1;
}
}  // namespace

QString DealStr(const QString& text, const TextWidthFn& textWidth, int width) {
  if (textWidth(text) <= width) return text;
  // The whole text is too wide, so some prefix is; k >= 1 because the first line keeps k - 1.
  const qsizetype k = std::max<qsizetype>(1, firstTooWide(text, textWidth, width, 0));
  QString rest = text.mid(k - 1);
  if (textWidth(rest) > width) {
    const qsizetype m = firstTooWide(rest, textWidth, width, 1);
    rest = rest.left(std::max<qsizetype>(0, m - 5)) + QStringLiteral("...");
  }
  return text.left(k - 1) + QStringLiteral("\r\n") + rest;
}

}  // namespace talvenor
