/*
 * Turns environment variables into typed settings for test, demonstration and screenshot runs, and
 * writes the screenshot that ends such a run. Text settings come back as they stand, while numbers
 * are parsed without regard to the user's locale and count as absent, or give way to a default,
 * when they do not parse. Some settings apply only together with another variable.
 */
#include "app/core/RunModes.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace vamsu::app {
namespace {

// A variable that is set to nothing gives an empty string, not none, so the two can be told apart.
std::optional<QString> variable(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return qEnvironmentVariable(name);
}

bool nonEmpty(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

}  // namespace

std::optional<double> readNumber(const QString& text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  // "inf" and "nan" can parse as numbers too, so `ok` alone does not keep them out.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool underTest() { return qEnvironmentVariable("VAMSU_TEST") == QLatin1String("true"); }

bool isTrialRun(const QProcessEnvironment& env) {
  return !env.value(QStringLiteral("VAMSU_DATA")).isEmpty() ||
         !env.value(QStringLiteral("VAMSU_FOTO")).isEmpty();
}

bool trialRun() { return isTrialRun(QProcessEnvironment::systemEnvironment()); }

std::optional<QString> shotPath() { return variable("VAMSU_FOTO"); }

double shotScale() {
  if (auto v = variable("VAMSU_SCHERP")) {
    if (auto n = readNumber(*v)) return *n;
  }
  return 2;
}

std::optional<double> shotWait() {
  if (auto v = variable("VAMSU_WACHT")) return readNumber(*v);
  return std::nullopt;
}

// Reads top and bottom around an "x": "47x30" gives (47, 30). Both halves must parse, so "47",
// "47x" and "47x30x0" all give the default pair.
std::pair<double, double> shotInsets() {
  if (auto v = variable("VAMSU_RAND")) {
    const QStringList parts = v->split(QLatin1Char('x'));
    if (parts.size() == 2) {
      auto top = readNumber(parts[0]);
      auto bottom = readNumber(parts[1]);
      if (top && bottom) return {*top, *bottom};
    }
  }
  return {59, 34};
}

std::optional<double> startTextScale() {
  if (auto v = variable("VAMSU_LETTER")) return readNumber(*v);
  return std::nullopt;
}

bool padShot() {
  return qEnvironmentVariableIsSet("VAMSU_FOTO") &&
         qEnvironmentVariable("VAMSU_IPAD") == QLatin1String("ja");
}

std::optional<QString> startIsland() {
  if (nonEmpty("VAMSU_EILAND") && qEnvironmentVariableIsSet("VAMSU_FOTO")) {
    return qEnvironmentVariable("VAMSU_EILAND");
  }
  return std::nullopt;
}

std::optional<QString> startTheme() { return variable("VAMSU_THEMA"); }

bool startKit() { return nonEmpty("VAMSU_KIT"); }

std::optional<QString> startSheet() { return variable("VAMSU_BLAD"); }

std::optional<int> startTab() {
  auto v = variable("VAMSU_TAB");
  if (!v) return std::nullopt;
  bool ok = false;
  const int tab = v->trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return tab;
}

std::optional<QString> startCourse() { return variable("VAMSU_VAK"); }
std::optional<QString> startTask() { return variable("VAMSU_TAAK"); }
std::optional<QString> startSearch() { return variable("VAMSU_ZOEK"); }

std::optional<QString> focusTrial(const QProcessEnvironment& env) {
  const QString focus = env.value(QStringLiteral("VAMSU_FOCUS"));
  if (focus.isEmpty() || env.value(QStringLiteral("VAMSU_DATA")).isEmpty()) return std::nullopt;
  return focus;
}

std::optional<QString> startFocusTrial() {
  return focusTrial(QProcessEnvironment::systemEnvironment());
}

std::optional<QString> startAppTap() {
  if (!startFocusTrial()) return std::nullopt;
  return variable("VAMSU_INTIKKEN");
}

std::optional<QString> macLayout() { return variable("VAMSU_MACINDELING"); }

void saveShot(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // The chain stops at the first step that fails. `flush` must come before `fsync`: it hands the
  // bytes still in Qt's buffer to the system, which can then put them on disk.
  const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       file.write(bytes) == bytes.size() && file.flush() &&
                       ::fsync(file.handle()) == 0;
  if (!written) {
    std::fprintf(stderr, "TIRLU: cannot write the screenshot to %s: %s\n",
                 qPrintable(path), qPrintable(file.errorString()));
    QCoreApplication::exit(1);
    // `exit` only tells the event loop to stop and then returns; without this return the code
    // below would ask for status 0.
    return;
  }
  file.close();
  QCoreApplication::exit(0);
}

}  // namespace vamsu::app
