#pragma once

#include <QString>

#include "platform/files/FileSystem.h"

namespace vamsu::app {

// Writes the day's backup of the study file to `target`, through its
// temporary: the study's copy without its secret (`CopyWithoutSecret.h`),
// made as the study is read a piece at a time, so that a long study is not
// held a second time, whole or in any other form, beside the one in
// memory. Only a text the study's reader reads has a backup: for any other
// (not JSON, no study, a byte after the document) nothing is written, and
// the next round tries again. Nothing of the mailbox table reaches the
// backup's folder, not even in a temporary that is removed again.
void backUpStudy(FileSystem& files, const QString& studyFile, const QString& target);

}  // namespace vamsu::app
