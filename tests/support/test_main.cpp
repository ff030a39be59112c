// main() of every test executable: a QGuiApplication (fonts, QImage drawing) on the offscreen
// platform and the imaging adapter, both started once.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "imaging.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  talvenor::imaging::initialize(argv[0]);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  talvenor::imaging::shutdown();
  return rc;
}
