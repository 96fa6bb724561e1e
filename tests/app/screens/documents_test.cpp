/*
 * Runs the documents page against real course folders on disk, and the sign-in page against an
 * account that records what it is asked. The harness's clock is moved by hand for the search
 * delay, while searching, reading folders and moving files take real time and are awaited with
 * waitFor. What would reach the desktop is replaced: the text index by a script on PATH, opening a
 * file and picking a folder by hooks that the tests set and take back, the bin by a data folder of
 * the test's own. A test writes its study before start() and puts its replacements in place before
 * the action that needs them.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include "app/data/files/FileOps.h"
#include "app/data/store/AppStore.h"
#include "app/ui/documents/CourseFiles.h"
#include "app/ui/documents/DocRows.h"
#include "app/ui/documents/DocumentsScreen.h"
#include "app/ui/documents/FileActions.h"
#include "app/ui/documents/FolderDocs.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/screens/auth/AuthScreen.h"
#include "host/channels/FileChannel.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"
#include "platform/desktop/DesktopFileManager.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Waiting.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::ScreenHarness;

// However long the file system and the pool take.
template <typename Done>
bool waitFor(Done done) {
  // Keeps what done() said last and hands that back, so a caller's ASSERT_TRUE judges the
  // condition itself and not merely that the waiting ended.
  bool came = false;
  testing::waitUntil([&] {
    testing::turn();
    return came = done();
  });
  return came;
}

// A course folder on disk, and the study whose course "Wiskunde" links it.
struct Disk {
  // The course folder comes into being with the first file() call; until then course() is just a
  // path.
  QTemporaryDir dir;
  QString course() const { return dir.filePath("Wiskunde"); }
  // Makes the parent folders as needed and returns the full path: "Slides/Week 1.pdf" lands in
  // Wiskunde/Slides under the temporary folder. The file is closed on return, so its text is on
  // disk before the page looks. A file already there is overwritten.
  QString file(const QString& relative, const QByteArray& text = "x") const {
    const QString path = course() + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
  }
  // Links the first course alone. The second, c2, stays without a folder, which the drop test
  // builds on.
  Json study() const {
    Json tables = twoCourses();
    tables["courses"][0]["folder_path"] = course().toStdString();
    tables["courses"][0]["code"] = "WI1";
    return tables;
  }
};

// The desktop's index: a child process on a PATH of its own that prints
// fixed lines.
struct Index {
  QTemporaryDir tools;
  testing::ScopedEnv env;
  // Prints the same lines whatever it is asked, since the script ignores its arguments. Both files
  // close when the constructor returns, before anything can run the script.
  explicit Index(const QStringList& lines) {
    QFile out(tools.filePath("lines"));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // The closing newline is needed: read reports failure on a last line without one, and the loop
    // would drop that line. An empty list therefore prints one blank line, which must not become a
    // hit.
    out.write(lines.join('\n').toUtf8() + "\n");
    QFile script(tools.filePath("tracker3"));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // Uses the shell's own read and printf instead of cat, because PATH holds nothing but this
    // folder when the script runs. Clearing IFS and passing -r keep spaces and backslashes in
    // paths as they are.
    script.write(QString("#!/bin/sh\nwhile IFS= read -r l; do printf '%s\\n' \"$l\"; done < '%1'\n")
                     .arg(out.fileName()).toUtf8());
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Replacing PATH hides an index installed on the machine, and unsetting the desktop's name
    // keeps the machine's own desktop out of the result.
    env.set("PATH", tools.path().toUtf8()).unset("XDG_CURRENT_DESKTOP");
  }
};

DocumentsScreen* mountDocuments(ScreenHarness& screen) {
  auto* page = screen.mount(new DocumentsScreen(false, screen.place()));
  screen.settle();
  return page;
}

// The prefix of the object name tells search hits ("treffer:") from files in a folder
// ("bestand:"). Visibility is asked relative to the given widget, so its window need not be shown.
// Rows come in the order of the object tree, which the hit tests compare as the order of the
// results.
QStringList rowTexts(QWidget* in, const QString& prefix) {
  QStringList texts;
  for (FileRow* row : in->findChildren<FileRow*>()) {
    if (row->isVisibleTo(in) && row->objectName().startsWith(prefix)) texts << row->title() + " | " + row->meta();
  }
  return texts;
}

TEST(DocumentsScreenTest, SearchesFromTwoCharacters300msAfterTheLastKey) {
  Disk disk;
  disk.file("Slides/Week 1.pdf");
  ScreenHarness screen;
  screen.study(disk.study());
  screen.start();
  Index index({});
  auto* page = mountDocuments(screen);
  ASSERT_TRUE(page->findChild<CourseFiles*>());

  QTest::keyClicks(page->searchField(), "w");
  // Far longer than the delay, so it is the single character that holds the search back, not the
  // clock.
  screen.advance(std::chrono::seconds(2));
  EXPECT_EQ(page->searches(), 0);
  EXPECT_TRUE(page->findChild<CourseFiles*>());

  QTest::keyClicks(page->searchField(), "e");
  screen.advance(std::chrono::milliseconds(200));
  QTest::keyClicks(page->searchField(), "e");
  // The second "e" starts the wait anew. Counted from the first one, 200 + 299 = 499 ms have
  // passed and a search would already have run; counted from the last, the 300 ms are complete one
  // millisecond later.
  screen.advance(std::chrono::milliseconds(299));
  EXPECT_EQ(page->searches(), 0);
  screen.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(page->searches(), 1);
  ASSERT_TRUE(waitFor([&] { return page->results().has_value(); }));
  screen.settle();
  EXPECT_EQ(rowTexts(page, "treffer:"), QStringList{"Week 1.pdf | Slides"});
  // A hit opens with the desktop's application for it.
  QList<QUrl> opened;
  // The opener refers to the local list, so it is taken back right after the tap, while the list
  // still exists.
  setFileOpener([&](const QUrl& url) { opened << url; });
  tap(page->findChild<FileRow*>("treffer:" + disk.course() + "/Slides/Week 1.pdf")->body());
  setFileOpener({});
  EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(disk.course() + "/Slides/Week 1.pdf")});
}

TEST(DocumentsScreenTest, NameHitsBeforeTextHitsAndANameHitIsNotATextHit) {
  Disk disk;
  const QString exam = disk.file("Tentamens/2023/week 3 toets.pdf");
  const QString intro = disk.file("Slides/intro.pdf");
  // Its name matches too, yet it is missing from the expected rows: a folder such as _oud is
  // passed over.
  disk.file("Slides/_oud/week 0.pdf");
  ScreenHarness screen;
  screen.study(disk.study());
  screen.start();
  // The index names intro first, but the exam matches by name and goes above it, listed once and
  // without "in de tekst". The path under /elders lies outside the course folder and must be
  // dropped.
  Index index({intro, exam, "/elders/week.pdf"});
  auto* page = mountDocuments(screen);
  QTest::keyClicks(page->searchField(), "Week");
  screen.advance(std::chrono::milliseconds(DocumentsScreen::kSearchDelayMs));
  ASSERT_TRUE(waitFor([&] { return page->results().has_value(); }));
  screen.settle();
  EXPECT_EQ(rowTexts(page, "treffer:"),
            (QStringList{"week 3 toets.pdf | Tentamens \u00b7 2023", "intro.pdf | Slides \u00b7 in de tekst"}));
  const auto* section = page->findChild<QWidget*>("treffers:c1");
  ASSERT_TRUE(section);
  QStringList labels;
  for (const KitLabel* label : section->findChildren<KitLabel*>()) labels << label->text();
  // The section's heading carries the course's name, its code and the number of hits: one by name
  // and one by text make 2.
  EXPECT_TRUE(labels.contains("Wiskunde") && labels.contains("WI1") && labels.contains("2")) << labels.join(",").toStdString();
}

TEST(DocumentsScreenTest, ExamsOfOneFolderNewestNumberFirst) {
  Disk disk;
  // Sorted as text from high to low these would run 9, 2, 10; the expected 10, 9, 2 shows that the
  // numbers are compared by value. The file in Slides adds a second category, so that choosing
  // Tentamens leaves something out.
  for (const char* name : {"Tentamens/tentamen 9.pdf", "Tentamens/tentamen 10.pdf", "Tentamens/tentamen 2.pdf",
                           "Slides/week 1.pdf"}) {
    disk.file(name);
  }
  ScreenHarness screen;
  screen.study(disk.study());
  screen.start();
  auto* page = mountDocuments(screen);
  auto* folder = page->findChild<FolderDocs*>();
  ASSERT_TRUE(folder);
  ASSERT_TRUE(waitFor([&] { return folder->loaded() && folder->categoryChoice(); }));
  tap(folder->categoryChoice()->chip(QStringLiteral("Tentamens")));
  screen.settle();
  // Looked up again, so the checks read the widget now on the page whether or not the choice built
  // a new one.
  folder = page->findChild<FolderDocs*>();
  EXPECT_EQ(folder->shownNames(), (QStringList{"tentamen 10.pdf", "tentamen 9.pdf", "tentamen 2.pdf"}));
  EXPECT_EQ(chosenCategory(folder, disk.course()), QStringLiteral("Tentamens"));
  // Another document of the course shows the course anew; the folder's
  // choice stays for as long as the app runs.
  Json study = disk.study();
  study["documents"] = {Json{{"id", "d1"}, {"course_id", "c1"}, {"title", "Dictaat"}, {"kind", "reader"}}};
  screen.changeElsewhere(study);
  ASSERT_TRUE(page->findChild<DocRow*>("document:d1"));
  // Waits for a folder list that is both shown and loaded. That also guarantees the loop below
  // finds at least one to check; with none it would pass without comparing anything.
  ASSERT_TRUE(waitFor([&] {
    for (FolderDocs* shown : page->findChildren<FolderDocs*>()) {
      if (shown->isVisibleTo(page) && shown->loaded()) return true;
    }
    return false;
  }));
  for (FolderDocs* shown : page->findChildren<FolderDocs*>()) {
    // A list that is still a child of the page but no longer shown does not count.
    if (!shown->isVisibleTo(page)) continue;
    EXPECT_EQ(shown->shownNames(), (QStringList{"tentamen 10.pdf", "tentamen 9.pdf", "tentamen 2.pdf"}));
  }
}

// The executable's own file channel serves the bin, in this process.
TEST(DocumentsScreenTest, BinningAsksThenTheChannelMovesTheFileToTheBin) {
  Disk disk;
  const QString notes = disk.file("Boek/aantekeningen.txt");
  ScreenHarness screen;
  screen.study(disk.study());
  screen.start();
  QTemporaryDir home;
  testing::ScopedEnv env;
  // The bin lies under the data folder, so both variables point into the test's own folder;
  // otherwise the file would end up in the bin of whoever runs the test.
  env.set("XDG_DATA_HOME", home.path().toUtf8()).set("HOME", home.path().toUtf8());
  // No connection was opened under this name, so the bus is a disconnected one and no desktop
  // service can take over the work.
  DesktopFileManager files([](const QString&) {}, QDBusConnection(QStringLiteral("not-connected")));
  host::registerFileActions(Messenger::current(), files);

  auto* page = mountDocuments(screen);
  auto* folder = page->findChild<FolderDocs*>();
  ASSERT_TRUE(waitFor([&] { return folder->loaded(); }));
  screen.settle();
  auto* row = page->findChild<FileRow*>("bestand:" + notes);
  ASSERT_TRUE(row && row->more());
  tap(row->more());
  screen.settle();
  auto* menu = page->findChild<QMenu*>("bestand-menu");
  ASSERT_TRUE(menu);
  QWidget* face = nullptr;
  for (QAction* action : menu->actions()) {
    // The entry shows a widget of its own, and the click goes to that widget as a user's would,
    // instead of triggering the action directly. The cast relies on the "weg" entry being a
    // QWidgetAction.
    if (action->objectName() == "weg") face = static_cast<QWidgetAction*>(action)->defaultWidget();
  }
  ASSERT_TRUE(face);
  QTest::mouseClick(face, Qt::LeftButton, {}, face->rect().center());
  screen.settle();
  EXPECT_TRUE(routeShows(screen, "aantekeningen.txt naar de prullenbak?"));
  // Asking alone moves nothing; the file goes after the answer.
  EXPECT_TRUE(QFile::exists(notes));
  pressWord(screen, "Verwijder");
  ASSERT_TRUE(waitFor([&] { return !QFile::exists(notes); }));
  EXPECT_TRUE(QFile::exists(home.filePath("Trash/files/aantekeningen.txt")));
  // A wait of its own, because the file leaves the disk before the page has read the folder again
  // and dropped the row.
  ASSERT_TRUE(waitFor([&] { return page->findChild<FileRow*>("bestand:" + notes) == nullptr; }));
  // The handler works with the local file manager, so it is taken off before that goes out of
  // scope.
  Messenger::current().setHandler(channels::kFiles, nullptr);
}

TEST(DocumentsScreenTest, ADropOnACourseWithoutAFolderAsksForOneFirst) {
  Disk disk;
  QTemporaryDir elsewhere;
  const QString dropped = elsewhere.filePath("Werkcollege 3.pdf");
  // The temporary QFile closes at the end of the statement and leaves an empty file to drop.
  QFile(dropped).open(QIODevice::WriteOnly);
  ScreenHarness screen;
  Json study = disk.study();
  study["documents"] = {Json{{"id", "d1"}, {"course_id", "c2"}, {"title", "Celbiologie"}, {"kind", "book"}}};
  screen.study(study);
  screen.start();
  QStringList asked;
  const QString biology = disk.dir.filePath("Biologie");
  // Stands in for the folder dialog and answers at once. The Biologie folder it names does not
  // exist yet, so handling the drop must create it, and Oefeningen within it, before the file can
  // land there.
  setFolderPanel([&](QWidget*, const QString& title, const QString& start) {
    asked << title << start;
    return Future<std::optional<QString>>::ready(biology);
  });
  auto* page = mountDocuments(screen);
  auto* drop = page->findChild<CourseFiles*>("vak-bestanden:c2")->findChild<FileDrop*>();
  ASSERT_TRUE(drop);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(dropped)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
  // sendEvent returns after the widget has handled the event, so the hover state can be read
  // directly. The enter comes before the drop, as in a real drag.
  QCoreApplication::sendEvent(drop, &enter);
  EXPECT_TRUE(drop->hovering());
  QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(drop, &dropEvent);
  EXPECT_FALSE(drop->hovering());
  ASSERT_TRUE(waitFor([&] { return QFile::exists(biology + "/Oefeningen/Werkcollege 3.pdf"); }));
  // The suggestion starts beside the other course's folder.
  EXPECT_EQ(asked, (QStringList{"Kies de map van Biologie", disk.dir.path()}));
  // Choosing a folder must also link it to the course for good. That is stored apart from the
  // copying, hence a second wait.
  ASSERT_TRUE(waitFor([&] { return storedRow(screen, "courses", "c2")["folder_path"] == biology.toStdString(); }));
  setFolderPanel({});
}

TEST(DocumentsScreenTest, DocumentRowsShowKindAuthorAndSize) {
  // Parts that are missing leave no separator behind: notes without author or size give just
  // "Aantekeningen". An unknown kind such as podcast is shown by its stored word, with the text
  // glyph. 2048 bytes read as 2 kB.
  const struct {
    Json row;
    const char* meta;
    DocGlyph glyph;
  } cases[] = {
      {Json{{"kind", "exam"}, {"author", "Jansen"}, {"size_bytes", 2048}}, "Oud tentamen \u00b7 Jansen \u00b7 2 kB", DocGlyph::text},
      {Json{{"kind", "notes"}}, "Aantekeningen", DocGlyph::pencil},
      {Json{{"kind", "podcast"}}, "podcast", DocGlyph::text},
  };
  for (const auto& c : cases) {
    Json row = c.row;
    row["id"] = "d";
    row["title"] = "T";
    const Doc doc = Doc::fromRow(*makeRow(row));
    EXPECT_EQ(docMeta(doc), QString::fromUtf8(c.meta)) << row.dump();
    EXPECT_EQ(docIcon(doc.kind), c.glyph) << row.dump();
  }
}

TEST(DocumentsScreenTest, ADocumentOpensOnlyAnAddressItHas) {
  ScreenHarness screen;
  Json study = twoCourses();
  // The first document has no address, so tapping it must open nothing; the second has no course
  // and is listed under "algemeen". Both are tapped, and a single address may come out.
  study["documents"] = {Json{{"id", "d1"}, {"course_id", "c2"}, {"title", "Zonder"}, {"kind", "book"}},
                        Json{{"id", "d2"}, {"title", "Site"}, {"kind", "other"}, {"url", "https://example.nl/a"}}};
  screen.study(study);
  screen.start();
  QList<QUrl> opened;
  setFileOpener([&](const QUrl& url) { opened << url; });
  auto* page = mountDocuments(screen);
  ASSERT_TRUE(page->findChild<QWidget*>("algemeen"));
  for (const char* id : {"document:d1", "document:d2"}) {
    auto* row = page->findChild<DocRow*>(id);
    ASSERT_TRUE(row) << id;
    tap(row->body());
    screen.settle();
  }
  setFileOpener({});
  EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.nl/a")});
}

// Answers each request at once and with success, so an error on the page can come from the page's
// own rules alone. The calls keep the e-mail address as it was passed on, which shows whether it
// was trimmed. Set claimed before the page is made, as the page asks for it there.
class FakeAccount : public AuthScreen::Account {
 public:
  bool claimed = false;
  QStringList calls;
  Future<State> signupState() override { return Future<State>::ready(State{claimed, !claimed}); }
  Future<Done> signIn(const QString& e, const QString&) override {
    calls << "in " + e;
    return Future<Done>::ready(Done{});
  }
  Future<Done> signUp(const QString& e, const QString&) override {
    calls << "up " + e;
    return Future<Done>::ready(Done{});
  }
};

TEST(AuthScreenTest, RulesOfTheFields) {
  // An address without @ or an empty password does nothing, without an error. "kort123" has 7
  // characters and also differs from its repeat, and the length is reported first. The length rule
  // holds for a new account alone: "kort" is accepted for signing in. Spaces around the address
  // are cut off before the call.
  const struct {
    bool claimed;
    const char* email;
    const char* password;
    const char* repeat;
    const char* error;  // "" for none
    const char* call;   // "" for none
  } cases[] = {
      {false, "jan.example.nl", "geheim123", "geheim123", "", ""},
      {true, "jan@example.nl", "", "", "", ""},
      {false, "jan@example.nl", "kort123", "anders", "Kies minstens 8 tekens.", ""},
      {false, "jan@example.nl", "geheim123", "geheim124", "De wachtwoorden zijn niet gelijk.", ""},
      {false, " jan@example.nl ", "geheim123", "geheim123", "", "up jan@example.nl"},
      {true, "jan@example.nl", "kort", "", "", "in jan@example.nl"},
  };
  for (const auto& c : cases) {
    ScreenHarness screen;
    screen.study(twoCourses());
    screen.start();
    auto account = std::make_shared<FakeAccount>();
    account->claimed = c.claimed;
    auto* page = screen.mount(new AuthScreen(screen.place(), account));
    screen.settle();
    ASSERT_EQ(page->claimed(), c.claimed);
    // The repeat field exists just when an account is still to be made, so the typing below has to
    // check for it.
    EXPECT_EQ(page->repeatField() != nullptr, !c.claimed);
    QTest::keyClicks(page->emailField(), c.email);
    QTest::keyClicks(page->passwordField(), c.password);
    if (page->repeatField()) QTest::keyClicks(page->repeatField(), c.repeat);
    tap(page->submitButton());
    screen.settle();
    EXPECT_EQ(page->error().value_or(""), c.error) << c.email << " " << c.password;
    auto* line = page->findChild<KitLabel*>("fout");
    // The error line is there in each case and merely hidden without an error, so it is its
    // visibility that is compared.
    EXPECT_EQ(line->isVisibleTo(page), *c.error != 0);
    EXPECT_EQ(account->calls.join(","), c.call) << c.email << " " << c.password;
  }
}

// Without an account passed in, the page falls back on the local study, for which signing in must
// finish: no error, and the page not left busy.
TEST(AuthScreenTest, TheLocalStudyCountsAsClaimed) {
  ScreenHarness screen;
  screen.study(twoCourses());
  screen.start();
  auto* page = screen.mount(new AuthScreen(screen.place()));
  screen.settle();
  EXPECT_EQ(page->claimed(), true);
  QTest::keyClicks(page->emailField(), "jan@example.nl");
  QTest::keyClicks(page->passwordField(), "x");
  tap(page->submitButton());
  screen.settle();
  EXPECT_FALSE(page->busy());
  EXPECT_FALSE(page->error());
}

}  // namespace
}  // namespace vamsu::app
