// The width a label needs for one line of text, for fitting file names into labels.
#pragma once

#include <QFontMetrics>
#include <QString>

namespace talvenor::ui {

// A label lays its text out by the glyphs' bounding box, which a last glyph's overhang can make a
// pixel or two wider than the advance: a line fitted by this width is never cut.
int LabelTextWidth(const QFontMetrics& metrics, const QString& text);

}  // namespace talvenor::ui
