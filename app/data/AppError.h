#pragma once

#include <QString>

#include <exception>
#include <string>

namespace vamsu::app {

// A failure that already carries its finished user text, in the current
// language (or Dutch where the thrower has only Dutch). Two are told apart
// by their text alone.
class AppError : public std::exception {
 public:
  explicit AppError(QString text);

  const QString& text() const { return text_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

  bool operator==(const AppError& other) const { return text_ == other.text_; }

 private:
  QString text_;
  std::string utf8_;
};

// The short user text of any failure: an AppError's own text; "Geen
// verbinding." (in every language) for a failure of the network; else the
// generic text in the current language. Never fails.
QString friendlyError(std::exception_ptr failure);
QString friendlyError(const std::exception& failure);

// The user texts the study storage fails with.
namespace errors {
QString unreadable();
// The study file is larger than the app reads.
QString tooLarge();
QString fetching();
QString tooMuch();
QString couldNotSave();
QString noLongerExists();
QString alreadyHere();
QString cloudOff(const QString& cloudFolder);
QString stillFetching();
QString pathOutside();
QString generic();
}  // namespace errors

}  // namespace vamsu::app
