// DealStr: fits a status line into a label of a given width, on at most two lines.
#pragma once

#include <functional>

#include <QString>

namespace talvenor {

// Measures the width of a text in pixels in the label's font.
using TextWidthFn = std::function<int(const QString&)>;

// Returns `text` unchanged when it is at most `width` pixels wide. Otherwise breaks it with
// "\r\n" after the longest prefix that fits; when the rest is still too wide, the second line is
// cut to five characters fewer than the shortest prefix of it that is too wide, followed by "...".
QString DealStr(const QString& text, const TextWidthFn& textWidth, int width);

}  // namespace talvenor
