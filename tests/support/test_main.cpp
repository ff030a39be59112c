// main() of every test executable: a QGuiApplication (fonts, QImage drawing) on the offscreen
// platform and the imaging adapter, both started once.
#include <QGuiApplication>

#include <gtest/gtest.h>

#ifdef TALVENOR_HAVE_IMAGING
#include "imaging.h"
#endif

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                   : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
#ifdef TALVENOR_HAVE_IMAGING
  talvenor::imaging::initialize(argv[0]);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
#ifdef TALVENOR_HAVE_IMAGING
  talvenor::imaging::shutdown();
#endif
  return rc;
}
