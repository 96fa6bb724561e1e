/*
 * Drives the upload sheet on a screen harness over a study folder on disk. A test writes the
 * study, starts the screen, puts a `Picker` in the place of the file dialog, opens the sheet and
 * presses its save button. It then looks at three places: the sheet itself, the route on top, and
 * the documents that reached the folder. The file picker and the hand-over to a course are static
 * hooks of the sheet, so they outlast a test unless they are set back to empty.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/sheets/UploadSheet.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/FakeFiles.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::ScreenHarness;

// The file dialog as a test answers it.
struct Picker {
  QStringList files;
  int asked = 0;
  // The hook holds `this`, so the picker has to live as long as the sheet may ask for files. The
  // destructor puts an empty hook back for the same reason.
  Picker() {
    UploadSheet::setFilePicker([this](QWidget*) {
      ++asked;
      // `files` is read at the moment of asking, so a test can change the answer between two
      // presses.
      return Future<QStringList>::ready(files);
    });
  }
  ~Picker() { UploadSheet::setFilePicker({}); }
};

UploadSheet* openUpload(ScreenHarness& screen) {
  UploadSheet::show(screen.place(), std::nullopt);
  screen.settle();
  return topSheet<UploadSheet>(screen);
}

QStringList threeFiles(ScreenHarness& screen) {
  QStringList files;
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
    const QString path = screen.folder.dir.filePath(QStringLiteral("in-%1").arg(QString::fromUtf8(name)));
    testing::writeBytes(path, "bytes");
    files << path;
  }
  return files;
}

TEST(UploadSheetTest, CancelKeepsTheSheetAndThreeFilesCountOnTheButton) {
  ScreenHarness screen;
  screen.study(twoCourses());
  screen.start();
  Picker picker;
  auto* sheet = openUpload(screen);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->kindBox()->isVisible());
  EXPECT_EQ(sheet->kindChoice()->value(), QVariant(QStringLiteral("slides")));
  // The first tap picks the course and hides the kind; the second tap on the same chip takes the
  // choice back, and the kind returns.
  tap(sheet->courseChoice()->chip(QStringLiteral("c1")));
  EXPECT_FALSE(sheet->kindBox()->isVisible());
  tap(sheet->courseChoice()->chip(QStringLiteral("c1")));
  EXPECT_TRUE(sheet->kindBox()->isVisible());

  // `picker.files` is still empty here, which is how a cancelled dialog answers: asked once,
  // nothing uploaded, and the button keeps its text.
  save(sheet->frame());
  screen.settle();
  EXPECT_EQ(picker.asked, 1);
  EXPECT_EQ(topSheet<UploadSheet>(screen), sheet);
  EXPECT_EQ(sheet->frame()->saveButton()->label(), QStringLiteral("Kies bestanden"));

  picker.files = threeFiles(screen);
  QStringList shown;
  // Reads the button at the moment a document lands, as the count is gone once the sheet closes.
  // The exact list below also means that three files give three signals, no more.
  QObject::connect(&screen.store(), &AppStore::documentsChanged, sheet, [&] {
    shown << sheet->frame()->saveButton()->label();
    EXPECT_FALSE(sheet->frame()->saveButton()->isEnabled());
  });
  save(sheet->frame());
  screen.settle();
  EXPECT_EQ(shown, (QStringList{"1 van 3", "2 van 3", "3 van 3"}));
  EXPECT_EQ(topRoute(screen), nullptr);
  EXPECT_EQ(screen.folder.stored()["documents"].size(), 3u);
  EXPECT_EQ(screen.folder.stored()["documents"][0]["kind"], "slides");
}

TEST(UploadSheetTest, WithACourseItClosesAndHandsOverToTheCourseFolder) {
  ScreenHarness screen;
  screen.study(twoCourses());
  screen.start();
  Picker picker;
  std::vector<QString> handed;
  UploadSheet::setAddToCourse([&](QWidget* context, const Course& course) {
    // The sheet has to be off the screen before the course folder takes over.
    EXPECT_EQ(topRoute(screen), nullptr);
    EXPECT_TRUE(context);
    handed.push_back(course.id);
  });
  UploadSheet::show(screen.place(), QStringLiteral("c2"));
  screen.settle();
  auto* sheet = topSheet<UploadSheet>(screen);
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->kindBox()->isVisible());
  save(sheet->frame());
  screen.settle();
  // The hook refers to locals of this test, so it is emptied before they go.
  UploadSheet::setAddToCourse({});
  EXPECT_EQ(handed, std::vector<QString>{QStringLiteral("c2")});
  EXPECT_EQ(picker.asked, 0);
}

TEST(UploadSheetTest, AnUnreadableFileEndsInTheErrorLine) {
  ScreenHarness screen;
  screen.study(twoCourses());
  screen.start();
  Picker picker;
  const QString good = screen.folder.dir.filePath(QStringLiteral("in-a.pdf"));
  testing::writeBytes(good, "bytes");
  // The second path was never written, so the good file is uploaded first and the missing one
  // fails after it.
  picker.files = {good, screen.folder.dir.filePath(QStringLiteral("weg.pdf"))};
  auto* sheet = openUpload(screen);
  ASSERT_TRUE(sheet);
  save(sheet->frame());
  screen.settle();
  EXPECT_EQ(topSheet<UploadSheet>(screen), sheet);
  ASSERT_TRUE(sheet->frame()->error());
  EXPECT_EQ(screen.folder.stored()["documents"].size(), 1u);
  // The progress counts files tried, not files stored: it says 2 of 2 while one document is in the
  // folder.
  EXPECT_EQ(sheet->progress(), QStringLiteral("2 van 2"));
}

TEST(UploadSheetTest, AFileTheStoreRefusesKeepsTheSheetOpenAfterTheRest) {
  ScreenHarness screen;
  screen.study(twoCourses());
  testing::FailingFileSystem failing;
  screen.folder.services.files = &failing;
  screen.start();
  Picker picker;
  picker.files = threeFiles(screen);
  failing.failWhen = [](const std::string& operation, const QString& path) {
    // Only the middle file fails. Two stored documents therefore show that the upload went on to
    // the third after the refusal.
    return operation == "write" && path.contains(QStringLiteral("b.pdf"));
  };
  auto* sheet = openUpload(screen);
  ASSERT_TRUE(sheet);
  save(sheet->frame());
  screen.settle();
  EXPECT_EQ(topSheet<UploadSheet>(screen), sheet);
  EXPECT_TRUE(sheet->frame()->error());
  EXPECT_EQ(screen.folder.stored()["documents"].size(), 2u);
  EXPECT_EQ(sheet->frame()->saveButton()->label(), QStringLiteral("Kies bestanden"));
}

}  // namespace
}  // namespace vamsu::app
