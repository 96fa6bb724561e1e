/*
 * Sorts failures by rethrowing them and catching by type, so the pointer passed in must hold an
 * exception: rethrowing a null one is undefined. `joinNames` merges table names for the change
 * signals.
 */
#include "app/data/study/BackendHelpers.h"

#include <cerrno>
#include <set>

#include "app/data/AppError.h"
#include "app/data/study/VamsuStorage.h"
#include "platform/files/FileSystem.h"

namespace vamsu::app {

bool isTooLarge(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const FileError& error) {
    return error.code() == EFBIG;
  } catch (...) {
    return false;
  }
}

bool isOnItsWay(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const StudyOnItsWay&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool isAppErrorWith(std::exception_ptr e, const QString& text) {
  try {
    std::rethrow_exception(e);
  } catch (const AppError& a) {
    return a.text() == text;
  } catch (...) {
    return false;
  }
}

std::vector<std::string> joinNames(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto* list : {&a, &b}) {
    for (const std::string& n : *list) {
      // `insert` reports true only for a name not seen yet: "tasks", "events" joined with
      // "events", "courses" gives "tasks", "events", "courses".
      if (seen.insert(n).second) out.push_back(n);
    }
  }
  return out;
}

}  // namespace vamsu::app
