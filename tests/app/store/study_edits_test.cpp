/*
 * Follows edits of study rows and documents from the store's calls down to the file on disk and
 * back into the lists the store shows. Most tests open a store with one task, make an edit, and
 * compare s.tasks() or s.documents() with storedRow(). Calls on backend go past the store and play
 * the part of another device, so the store's lists stay behind until an edit makes it read the
 * table again. spin() is needed where an edit returns nothing to wait for.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "app/data/AppError.h"
#include "app/data/study/LocalBackend.h"
#include "tests/app/store/StoreFixture.h"

namespace vamsu::app {
namespace {

using testing::courseRow;
using testing::finish;
using testing::programRow;
using testing::readBytes;
using testing::spin;
using testing::storedRow;

class EditsTest : public testing::StoreTest {
 protected:
  // The task carries an old, fixed creation time, so a test can tell a restored row from one that
  // was made anew.
  AppStore& openWithTask() {
    return open(Json{{"programs", {programRow("p")}},
                     {"courses", {courseRow("c1", 10), courseRow("c2", 20)}},
                     {"tasks",
                      {Json{{"id", "t"},
                            {"created_at", "2024-01-02T03:04:05.000Z"},
                            {"title", "Lezen"},
                            {"notes", "hoofdstuk 1"}}}}});
  }
};

TEST_F(EditsTest, SaveWritesOnlyTheColumnsTheFormChanged) {
  AppStore& s = openWithTask();
  const Json before{{"title", "Lezen"}, {"notes", "hoofdstuk 1"}};
  // Comparing the bytes of the whole file shows that nothing was written, not even a new time
  // stamp.
  const QByteArray bytes = readBytes(folder.studyFile());

  auto same = s.save("tasks", std::string("t"), before, before);
  ASSERT_TRUE(same.isDone()) << "nothing to write: answered at once";
  EXPECT_TRUE(same.value());
  spin();
  EXPECT_EQ(readBytes(folder.studyFile()), bytes);

  // Another device changed the notes meanwhile; the form changed only the
  // title, so the notes stay as that device left them.
  ASSERT_TRUE(finish(backend->update("tasks", "t", Json{{"notes", "hoofdstuk 2"}})));
  const Json stamped = storedRow(folder, "tasks", "t");
  // The clock stands still by itself, so without these 5 seconds the new updated_at could equal
  // the earlier one.
  folder.time.advance(std::chrono::seconds(5));
  // The form still holds the old notes, but they equal those in before and are left out of the
  // write. The title is the one column that differs.
  auto saved = s.save("tasks", std::string("t"), Json{{"title", "Schrijven"}, {"notes", "hoofdstuk 1"}}, before);
  ASSERT_TRUE(finish(saved));
  EXPECT_TRUE(saved.value());
  const Json row = storedRow(folder, "tasks", "t");
  EXPECT_EQ(row["title"], "Schrijven");
  EXPECT_EQ(row["notes"], "hoofdstuk 2");
  EXPECT_NE(row["updated_at"], stamped["updated_at"]);
  EXPECT_EQ(s.tasks()->front().title, "Schrijven") << "the table is read again";

  // Without an id the values become a new row.
  auto added = s.save("tasks", std::nullopt, Json{{"title", "Nieuw"}});
  ASSERT_TRUE(finish(added));
  EXPECT_EQ(s.tasks()->size(), 2u);
}

// Removing the last course is refused, not failed: the result is false, there is no error text,
// and the file keeps its bytes.
TEST_F(EditsTest, TheOnlyCourseIsNeverRemoved) {
  AppStore& s = open(Json{{"programs", {programRow("p")}}, {"courses", {courseRow("c1", 10)}}});
  const QByteArray bytes = readBytes(folder.studyFile());
  EXPECT_FALSE(s.canRemoveCourse());
  auto removed = s.remove("courses", "c1");
  ASSERT_TRUE(finish(removed));
  EXPECT_FALSE(removed.value());
  EXPECT_FALSE(s.error());
  spin();
  EXPECT_EQ(readBytes(folder.studyFile()), bytes);
  EXPECT_EQ(s.courses()->size(), 1u);
}

TEST_F(EditsTest, ATaskRemovedWithUndoComesBackWithItsIdAndStamp) {
  AppStore& s = openWithTask();
  // Read before the removal, because the stamp of the restored row is compared with it.
  const Json original = storedRow(folder, "tasks", "t");
  auto removed = s.removeWithUndo("tasks", "t");
  ASSERT_TRUE(finish(removed));
  EXPECT_TRUE(removed.value());
  EXPECT_TRUE(s.tasks()->empty());
  // The removed row is held here with its table's name, which is all restore() gets to put it
  // back. A successful restore empties it again.
  ASSERT_TRUE(s.removed());
  EXPECT_EQ(s.removed()->table, "tasks");

  // "Herstel".
  auto restored = s.restore(*s.removed());
  ASSERT_TRUE(finish(restored));
  EXPECT_TRUE(restored.value());
  EXPECT_FALSE(s.removed());
  const Json back = storedRow(folder, "tasks", "t");
  EXPECT_EQ(back["title"], "Lezen");
  EXPECT_EQ(back["created_at"], original["created_at"]);
  ASSERT_EQ(s.tasks()->size(), 1u);
  EXPECT_EQ(s.tasks()->front().id, "t");
}

TEST_F(EditsTest, AFailingEditGivesFalseItsTextAndReadsTheTableAgain) {
  AppStore& s = openWithTask();
  // Gone behind the store's back.
  ASSERT_TRUE(finish(backend->remove("tasks", "t")));
  // The store still shows the task, since the removal went past it. The edit therefore starts from
  // a row that no longer exists.
  ASSERT_EQ(s.tasks()->size(), 1u);
  auto edited = s.edit("tasks", "t", Json{{"title", "x"}});
  ASSERT_TRUE(finish(edited));
  spin();
  EXPECT_FALSE(edited.value());
  EXPECT_EQ(s.error(), errors::noLongerExists());
  EXPECT_TRUE(s.tasks()->empty());
}

// The list changes first and storage follows. When storing fails, the table is read again, so the
// shown tick does not outlive the failure.
TEST_F(EditsTest, ATickShowsAtOnceAndAFailedStoreTakesItBack) {
  AppStore& s = openWithTask();
  s.editor().toggleTask(s.tasks()->front());
  EXPECT_TRUE(s.tasks()->front().done) << "before anything is stored";
  spin();
  EXPECT_EQ(storedRow(folder, "tasks", "t")["done"], true);
  EXPECT_TRUE(storedRow(folder, "tasks", "t")["done_at"].is_string());

  // Ticking an unticked task off again changes nothing.
  s.editor().completeTask(s.tasks()->front(), true);
  spin();
  EXPECT_TRUE(s.tasks()->front().done);

  // The row is changed elsewhere into one the edit cannot find: the store
  // shows what storage holds, and the failure.
  const Task shown = s.tasks()->front();
  ASSERT_TRUE(finish(backend->remove("tasks", "t")));
  ASSERT_TRUE(finish(backend->insert("tasks", Json{{"id", "t2"}, {"title", "Ander"}})));
  // Works on a copy of the old task, as the list is replaced later on. The tick goes off at once
  // because the list still holds "t"; after spin() it holds just "t2", which is what storage has.
  s.editor().toggleTask(shown);
  EXPECT_FALSE(s.tasks()->front().done);
  spin();
  ASSERT_EQ(s.tasks()->size(), 1u);
  EXPECT_EQ(s.tasks()->front().id, "t2");
  EXPECT_EQ(s.error(), errors::noLongerExists());
}

// One upload gives three names: the stored file's with unusual characters replaced, the title
// without its extension, and file_name exactly as it was given.
TEST_F(EditsTest, AnUploadIsStoredUnderASafeNameWithItsTitleAndType) {
  AppStore& s = openWithTask();
  const QByteArray bytes("%PDF-1.4 verslag");
  auto uploaded = s.editor().uploadDocument(bytes, QString("c1"), "Opdrachten", "Verslag (def).PDF");
  ASSERT_TRUE(finish(uploaded));
  ASSERT_TRUE(uploaded.value());
  ASSERT_EQ(s.documents()->size(), 1u);
  const Doc doc = s.documents()->front();
  ASSERT_TRUE(doc.storagePath);
  // The path holds the course and the time in milliseconds. The test clock does not run on, so
  // that time can be predicted here.
  EXPECT_TRUE(doc.storagePath->startsWith("lokaal/c1/" + QString::number(folder.time.nowMillis()) + "_"));
  EXPECT_TRUE(doc.storagePath->endsWith("_Verslag_def_.PDF")) << doc.storagePath->toStdString();
  EXPECT_EQ(doc.title, "Verslag (def)");
  const Json row = storedRow(folder, "documents", doc.id.toUtf8().constData());
  EXPECT_EQ(row["mime"], "application/pdf");
  EXPECT_EQ(row["file_name"], "Verslag (def).PDF");
  EXPECT_EQ(row["size_bytes"], bytes.size());

  auto url = s.editor().documentUrl(doc);
  ASSERT_TRUE(finish(url));
  ASSERT_TRUE(url.value());
  EXPECT_EQ(readBytes(url.value()->toLocalFile()), bytes);

  // The row goes, then its file.
  ASSERT_TRUE(finish(s.editor().deleteDocument(doc)));
  spin();
  EXPECT_TRUE(s.documents()->empty());
  // The address was obtained before the deletion, so it still tells where the file used to be.
  EXPECT_FALSE(QFile::exists(url.value()->toLocalFile()));
}

TEST_F(EditsTest, OnlyAWebAddressOfADocumentIsGivenOut) {
  AppStore& s = openWithTask();
  struct Case {
    const char* url;
    bool given;
  } cases[] = {
      {"https://example.org/syllabus.pdf", true},
      {"HTTP://example.org/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"smb://server/share", false},
      {"/home/someone/.ssh/id_rsa", false},
      {"https://", false},
  };
  for (const Case& c : cases) {
    Doc doc;
    doc.id = "d";
    doc.url = QString::fromUtf8(c.url);
    // Clears the error of the case before, which would otherwise count for this one.
    s.setError(std::nullopt);
    auto url = s.editor().documentUrl(doc);
    ASSERT_TRUE(finish(url));
    EXPECT_EQ(url.value().has_value(), c.given) << c.url;
    EXPECT_EQ(s.error().has_value(), !c.given) << c.url;
  }
  // Has neither an address nor a stored file, so there is nothing to give out.
  Doc none;
  none.id = "n";
  auto url = s.editor().documentUrl(none);
  ASSERT_TRUE(finish(url));
  EXPECT_FALSE(url.value());
}

// The last extension decides, so x.tar.zip is a zip file. A name without an extension, or with an
// unlisted one, gets the general type application/octet-stream.
TEST(FileTypes, ByExtensionInAnyCase) {
  struct Case {
    const char* name;
    const char* mime;
  } cases[] = {
      {"a.pdf", "application/pdf"},       {"b.JPG", "image/jpeg"},
      {"c.jpeg", "image/jpeg"},           {"notities.md", "text/markdown"},
      {"x.tar.zip", "application/zip"},   {"README", "application/octet-stream"},
      {"raar.exe", "application/octet-stream"},
      {"d.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
  };
  for (const Case& c : cases) EXPECT_EQ(StudyEditor::mimeOf(c.name), c.mime) << c.name;
  // A run of characters that are not allowed becomes one underscore: the space and bracket before
  // "def" together give a single one.
  EXPECT_EQ(StudyEditor::safeName("Verslag (def).PDF"), "Verslag_def_.PDF");
  // Dots stay but slashes go, so the result is one file name and cannot lead into another folder.
  EXPECT_EQ(StudyEditor::safeName("../../a b//c.txt"), ".._.._a_b_c.txt");
}

}  // namespace
}  // namespace vamsu::app
