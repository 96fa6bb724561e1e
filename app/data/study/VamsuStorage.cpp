#include "app/data/study/VamsuStorage.h"

#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyParse.h"

namespace vamsu::app {

// Storages without a worker or a writer lock of their own read and write
// through their text operations.
Future<std::optional<Study>> VamsuStorage::readStudy() {
  return read().then([](const std::optional<std::string>& text) -> std::optional<Study> {
    if (!text) return std::nullopt;
    return parseStudyBytes(*text);
  });
}

Future<StudyLock> VamsuStorage::lock() { return Future<StudyLock>::ready(std::make_shared<HeldLock>()); }

Future<std::optional<std::string>> VamsuStorage::writeStudy(const Study& study, const std::optional<std::string>&,
                                                            const StudyLock&) {
  std::string text;
  try {
    text = encodeStudy(study);
  } catch (...) {
    return Future<std::optional<std::string>>::failed(std::current_exception());
  }
  return write(text);
}

}  // namespace vamsu::app
