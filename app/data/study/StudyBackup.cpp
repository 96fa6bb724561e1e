#include "app/data/study/StudyBackup.h"

#include <functional>
#include <string>

#include "app/data/study/CopyWithoutSecret.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"

namespace vamsu::app {
namespace {

// What a pass wrote to the temporary is no copy: it is removed before it
// is ever flushed.
struct NotTheCopy {};

using Copy = std::function<CopyForm(const ReadSome&, const PutPiece&)>;

// One reading of the study, its copy written to the temporary as it is
// made and renamed over the backup only when the text read as `wanted`.
// Answers what it read as.
CopyForm copyPass(FileSystem& files, const QString& studyFile, const QString& target, const QString& temporary,
                  const Copy& copy, CopyForm wanted) {
  CopyForm form = CopyForm::none;
  try {
    files.replaceInPieces(
        target,
        [&](const PutPiece& put) {
          files.readInPieces(studyFile, FileSystem::kMaxReadBytes,
                             [&](const ReadSome& read) { form = copy(read, put); });
          if (form != wanted) throw NotTheCopy();
        },
        temporary);
  } catch (const NotTheCopy&) {
  }
  return form;
}

bool readsAsStudy(const std::string& text) {
  try {
    (void)parseStudyBytes(text);
    return true;
  } catch (const StudyFormatError&) {
    return false;
  }
}

}  // namespace

void backUpStudy(FileSystem& files, const QString& studyFile, const QString& target) {
  const QString temporary = FileSystem::processTemporary(target);
  try {
    // Most often the copy is the file itself, and one reading makes it.
    CopyForm form = copyPass(files, studyFile, target, temporary, surveyCopy, CopyForm::same);
    if (form == CopyForm::rewritten) form = copyPass(files, studyFile, target, temporary, rewriteCopy, CopyForm::rewritten);
    // Anything else (the mailbox gone meanwhile, a text that is not JSON)
    // is left to the next round.
    if (form != CopyForm::whole) return;
    const std::string text = files.read(studyFile, FileSystem::kMaxReadBytes);
    if (!readsAsStudy(text)) return;
    if (const auto copy = wholeWithoutSecret(text)) files.replace(target, *copy, temporary);
  } catch (const JsonWriteError&) {
    // No backup this time, as for a file that is not JSON; the next round
    // reads the study again.
  }
}

}  // namespace vamsu::app
