/*
 * Accepts text as a URL only when, once trimmed, it parses strictly, has a host and uses http or
 * https.
 */
#include "web_address.h"

namespace talvenor::ui {

QUrl WebAddress(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return {};
  // The scheme is compared lower-cased, so "HTTPS:" passes too.
  const QString scheme = url.scheme().toLower();
  if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return {};
  return url;
}

}  // namespace talvenor::ui
