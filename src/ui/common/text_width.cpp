/*
 * Measures one line of label text two ways and keeps the larger; the huge rectangle keeps
 * boundingRect from wrapping or clipping the line.
 */
#include "text_width.h"

#include <algorithm>

#include <QRect>

namespace talvenor::ui {

int LabelTextWidth(const QFontMetrics& metrics, const QString& text) {
  return std::max(metrics.horizontalAdvance(text),
                  metrics.boundingRect(QRect(0, 0, 100000, 1000), Qt::AlignLeft, text).width());
}

}  // namespace talvenor::ui
