#ifdef TIRLU_CORE_TESTS
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <vector>

// Every test binary gets a QApplication, on the offscreen platform unless the
// run asks for another (a real X display, say); the suites of code that has no
// GUI get a QCoreApplication, so they link no GUI either. CTest hands each test its
// environment (time zone, language) as "--tirlu-env=NAME=VALUE" arguments;
// they are set before anything reads the clock or the locale, and child
// processes inherit them.
int main(int argc, char** argv) {
  static constexpr char kEnv[] = "--tirlu-env=";
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], kEnv, sizeof kEnv - 1) == 0) {
      const char* assignment = argv[i] + sizeof kEnv - 1;
      if (const char* eq = std::strchr(assignment, '=')) {
        qputenv(QByteArray(assignment, static_cast<int>(eq - assignment)).constData(),
                QByteArray(eq + 1));
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  tzset();
  args.push_back(nullptr);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  TestApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
