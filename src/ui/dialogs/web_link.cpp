/*
 * Refuses any address that IsWebAddress rejects, then passes the trimmed address, parsed in strict
 * mode, to the replacement opener if one is set, or else to QDesktopServices.
 */
#include "web_link.h"

#include <QDesktopServices>

#include "dialog_rules.h"

namespace talvenor {

namespace {
// A function-local static, so SetUrlOpener and OpenWebAddress share one opener; while it is empty,
// the desktop opens the address.
UrlOpener& opener() {
  static UrlOpener current;
  return current;
}
}  // namespace

bool OpenWebAddress(const QString& address) {
  if (!IsWebAddress(address)) return false;
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (opener()) return opener()(url);
  return QDesktopServices::openUrl(url);
}

void SetUrlOpener(UrlOpener replacement) { opener() = std::move(replacement); }

}  // namespace talvenor
