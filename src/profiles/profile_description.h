// A readable listing of a profile for people (talvenor-cli profiles show, logs): one setting a
// line as "Field: value", nested records indented by two spaces, nil records as "none". Texts are
// quoted, with line breaks, tabs and other control characters written as escapes, so a line of
// the listing is always one line of output.
#pragma once

#include <QString>
#include <QStringList>

#include "profile_records.h"

namespace talvenor {

QStringList DescribeProfile(const TProfile& profile);

// `text` in double quotes with \\, \", \n, \r, \t and \u{XXXX} escapes for control characters.
QString QuotedText(const QString& text);

}  // namespace talvenor
