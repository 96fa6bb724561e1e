/*
 * Drives the document sheet over a study kept in the harness's folder, and judges it mostly by
 * what is on disk afterwards: stored rows, the study file's bytes, the number of files. One test
 * removes an uploaded document, first cancelled, then with failing writes, then for good, on the
 * same open sheet. The other saves a sheet untouched and then with its author cleared. Both open
 * the sheet from the store's own list and let the screen settle before they look at it.
 */
#include <QDirIterator>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/sheets/DocSheet.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/FakeFiles.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::ScreenHarness;

// Counts through all subfolders. The iterator starts before the first entry, so each pass counts
// the file that next() then steps over, and an empty folder gives 0. Hidden files are left out.
int filesIn(const QString& folder) {
  int count = 0;
  for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++count;
  return count;
}

TEST(DocSheetTest, TheQuestionNamesTheStoredTitleCancelKeepsAndAFailedRemovalStays) {
  ScreenHarness screen;
  screen.study(twoCourses());
  testing::FailingFileSystem failing;
  screen.folder.services.files = &failing;
  screen.start();
  screen.store().editor().uploadDocument("%PDF", std::nullopt, QStringLiteral("slides"), QStringLiteral("Week 1.pdf"));
  screen.settle();
  ASSERT_EQ(screen.store().documents()->size(), 1u);
  // Taken after the upload, so the count includes the document's own file.
  const int files = filesIn(screen.folder.dir.path());

  DocSheet::show(screen.place(), screen.store().documents()->front());
  screen.settle();
  auto* sheet = topSheet<DocSheet>(screen);
  ASSERT_TRUE(sheet);
  // Typed but not saved: the question must still say Week 1, the title the upload took from Week
  // 1.pdf, and not the field's text.
  QTest::keyClicks(sheet->titleField(), QStringLiteral(" nieuw"));
  tap(sheet->frame()->deleteButton());
  screen.settle();
  EXPECT_TRUE(routeShows(screen, QStringLiteral("Week 1 verwijderen?")));
  pressWord(screen, QStringLiteral("Annuleer"));
  EXPECT_EQ(topSheet<DocSheet>(screen), sheet);
  EXPECT_EQ(screen.folder.stored()["documents"].size(), 1u);
  EXPECT_EQ(filesIn(screen.folder.dir.path()), files);

  // A removal that cannot be written keeps the sheet, with the store's text.
  failing.failWhen = [](const std::string& operation, const QString&) { return operation == "write"; };
  tap(sheet->frame()->deleteButton());
  screen.settle();
  pressWord(screen, QStringLiteral("Verwijder"));
  EXPECT_EQ(topSheet<DocSheet>(screen), sheet);
  EXPECT_TRUE(sheet->frame()->error());
  EXPECT_EQ(screen.folder.stored()["documents"].size(), 1u);

  // With the condition gone the same sheet tries again, so the failed attempt must have left it
  // usable.
  failing.failWhen = nullptr;
  tap(sheet->frame()->deleteButton());
  screen.settle();
  pressWord(screen, QStringLiteral("Verwijder"));
  EXPECT_EQ(topRoute(screen), nullptr);
  EXPECT_TRUE(screen.folder.stored()["documents"].empty());
  // One fewer than after the upload: the document's file went with its row, and the failed attempt
  // left nothing extra behind.
  EXPECT_EQ(filesIn(screen.folder.dir.path()), files - 1);
}

TEST(DocSheetTest, AnUnchangedSaveWritesNothingAndAClearedAuthorIsNone) {
  ScreenHarness screen;
  Json tables = twoCourses();
  tables["documents"] = {Json{{"id", "d1"}, {"title", "Reader"}, {"kind", "reader"}, {"author", "Jansen"},
                              {"course_id", "c1"}, {"created_at", "2024-06-01T10:00:00.000Z"}}};
  screen.study(tables);
  screen.start();
  // Read after start(), so that anything written while starting is not taken for the work of the
  // save.
  const QByteArray before = testing::readBytes(screen.folder.studyFile());
  DocSheet::show(screen.place(), screen.store().documents()->front());
  screen.settle();
  auto* sheet = topSheet<DocSheet>(screen);
  ASSERT_TRUE(sheet);
  save(sheet->frame());
  screen.settle();
  EXPECT_EQ(topRoute(screen), nullptr);
  EXPECT_EQ(testing::readBytes(screen.folder.studyFile()), before);

  const Json row = storedRow(screen, "documents", "d1");
  DocSheet::show(screen.place(), screen.store().documents()->front());
  screen.settle();
  sheet = topSheet<DocSheet>(screen);
  qobject_cast<QLineEdit*>(sheet->authorField())->clear();
  save(sheet->frame());
  screen.settle();
  const Json after = storedRow(screen, "documents", "d1");
  // The stored row began without updated_at, so the stamp of a real save counts as a changed
  // column beside the author.
  EXPECT_EQ(changedColumns(row, after), (std::set<std::string>{"author", "updated_at"}));
  // A cleared field is stored as null, not as an empty string.
  EXPECT_EQ(after.at("author"), nullptr);
}

}  // namespace
}  // namespace vamsu::app
