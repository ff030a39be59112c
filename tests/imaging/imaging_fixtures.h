// Generated fixtures and independent checkers for the imaging adapter's tests.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include "imaging.h"

namespace talvenor::test {

// A w x h image: a red-green gradient with a blue square in the top-left quarter.
QImage gradientImage(int w, int h, bool alpha = false);
imaging::WorkImage workImage(int w, int h, bool alpha = false);
imaging::WorkImage solidImage(int w, int h, QColor color);

// The colour of one pixel of a WorkImage (through the QImage bridge).
QColor pixelAt(const imaging::WorkImage& image, int x, int y);
bool near(QColor a, QColor b, int tolerance);

// Runs an installed command-line tool; returns its standard output (and error when asked).
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr,
                bool withStdErr = false);

// Files whose name starts with "." in a folder: temporary outputs left behind.
QStringList hiddenFiles(const QString& folder);

}  // namespace talvenor::test
