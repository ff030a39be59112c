// Addresses from the data files that the window may open or show.
#pragma once

#include <QString>
#include <QUrl>

namespace talvenor::ui {

// The address as a URL when it is an absolute http or https address with a host; an empty URL
// otherwise (file:, javascript:, relative or malformed text is never opened).
QUrl WebAddress(const QString& text);

// Text from a data file made safe for a rich-text label.
inline QString LabelText(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace talvenor::ui
