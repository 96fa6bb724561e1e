#include <QApplication>

#include <gtest/gtest.h>

// Every test binary gets a QApplication, on the offscreen platform unless the
// run asks for another (a real X display, say).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
