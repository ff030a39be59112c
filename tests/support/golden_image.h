// Comparison of a rendered image with a committed golden image.
//
// A pixel differs when one of its channels (alpha included) is more than maxDelta apart from
// the golden one; the comparison fails when more than maxShare of the pixels differ, when any
// pixel is more than hardMax apart, or when the sizes differ. A small maxDelta with a share lets
// anti-aliased edges move a little; the hard maximum catches a wrong colour in one place; both
// together catch a picture that is slightly off everywhere. With TALVENOR_UPDATE_GOLDEN=1 in the
// environment the golden image is (re)written instead and the comparison passes. A failed
// comparison writes <name>-actual.png and <name>-diff.png (differing pixels magenta over a dimmed
// grey copy) into the suite's failure folder.
#pragma once

#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace talvenor::test {

// The largest difference of one channel (alpha included) between two pixels.
inline int channelDelta(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// Where a suite keeps its golden images and leaves the images of failed comparisons.
struct GoldenFolders {
  QString goldenDir;   // holds <name>.png
  QString failureDir;  // created on demand; relative paths are taken from the current folder
};

// Compares `actual` with the golden image <goldenDir>/<name>.png as described above.
::testing::AssertionResult compareWithGolden(const QImage& actual, const QString& name,
                                             const GoldenFolders& folders, int maxDelta,
                                             double maxShare, int hardMax);

}  // namespace talvenor::test
