// Generated pictures shared by several suites.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace talvenor::test {

// A 120 x 60 logo: a half-transparent blue plate with an opaque white disc (premultiplied
// ARGB), the image of the image-watermark tests.
inline QImage sampleLogo() {
  QImage logo(120, 60, QImage::Format_ARGB32_Premultiplied);
  logo.fill(Qt::transparent);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(20, 60, 220, 160));
  painter.drawRoundedRect(QRectF(2, 2, 116, 56), 10, 10);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(10, 10, 40, 40));
  painter.end();
  return logo;
}

}  // namespace talvenor::test
