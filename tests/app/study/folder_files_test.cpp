/*
 * Runs listing, categories, name order, moving, renaming, copying and content search against real
 * files in temporary folders. `Folder` builds each tree with fixed modification times, so that the
 * order of a listing is known beforehand. The `FileWork` calls answer directly, while
 * `searchContent`, `listFolder` and `renameFile` return futures that `await` turns into a value or
 * an exception. The search tests put small shell scripts on the PATH in place of the desktop's
 * search tools, and read back the arguments these were given.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "app/data/AppError.h"
#include "app/data/files/FileOps.h"
#include "app/data/files/FileWork.h"
#include "app/data/files/FolderFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Waiting.h"

namespace vamsu::app {
namespace {

// A temporary folder that is removed with all it holds when the object goes, so each test starts
// from an empty one.
class Folder {
 public:
  QString path(const QString& relative = {}) const {
    return relative.isEmpty() ? dir_.path() : dir_.filePath(relative);
  }
  // Writes a file (and its folders); `age` seconds before a fixed moment.
  QString file(const QString& relative, const QByteArray& contents = "x", int age = 0) const {
    // A higher `age` makes an older file: 10 gives 1'699'999'990, and so comes after 5 in a
    // newest-first listing. Files left at the default 0 share one time, so their order can't be
    // relied on.
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents);
    // Written out first: a flush at closing would make the file new again.
    f.flush();
    f.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 - age), QFileDevice::FileModificationTime);
    return full;
  }
  // A missing file and an empty one both read as an empty string, so tests that compare contents
  // write some first.
  QString read(const QString& relative) const {
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

 private:
  QTemporaryDir dir_;
};

// Waits for the future and throws its error again here, so a test can use EXPECT_THROW on work
// that failed elsewhere.
template <typename T>
T await(const Future<T>& future) {
  testing::waitUntil([&] { return future.isDone(); });
  if (future.error()) std::rethrow_exception(future.error());
  return future.value();
}

// Gives the names in the order of the list, with the folders in front: "Tentamens / 2023 /
// herkansing.pdf", or the bare name for a file at the top.
QStringList names(const std::vector<FolderFile>& files) {
  QStringList out;
  for (const FolderFile& f : files) out << (f.folders.isEmpty() ? f.name : f.folders + " / " + f.name);
  return out;
}

// Seven files and a link go in and three come out: a leading dot or underscore hides a file and
// everything under such a folder, and the symbolic link is left out although its target is listed.
TEST(FolderFiles, ListingSkipsHiddenPartsAndGivesFoldersCategoryAndSubfolder) {
  Folder course;
  course.file("Tentamens/2023/herkansing.pdf", "x", 10);
  course.file("Lecture notes week 1.pdf", "abc", 5);
  course.file("Werkcollege 3.pdf", "x", 20);
  course.file("_concept.docx");
  course.file(".git/HEAD");
  course.file("_oud/oud tentamen.pdf");
  course.file("Slides/.~lock.pdf#");
  ASSERT_EQ(::symlink(QFile::encodeName(course.path("Werkcollege 3.pdf")).constData(),
                      QFile::encodeName(course.path("link.pdf")).constData()), 0);

  const auto files = FileWork::listFolder(course.path());
  // Newest first.
  ASSERT_EQ(names(files), (QStringList{"Lecture notes week 1.pdf", "Tentamens / 2023 / herkansing.pdf",
                                       "Werkcollege 3.pdf"}));
  EXPECT_EQ(files[0].size, 3);
  EXPECT_EQ(files[0].path, course.path("Lecture notes week 1.pdf"));
  // `index` points into the sorted listing, which is why its order is asserted first. Only the
  // file under Tentamens takes its category from a folder; the other two are guessed from their
  // names.
  const struct {
    int index;
    const char* category;
    const char* subfolder;
  } cases[] = {{0, "Boek", ""}, {1, "Tentamens", "2023"}, {2, "Oefeningen", ""}};
  for (const auto& c : cases) {
    const FolderFile& f = files[c.index];
    EXPECT_EQ(categoryOf(f.folders, f.name), c.category) << f.name.toStdString();
    EXPECT_EQ(f.subfolder(), c.subfolder) << f.name.toStdString();
  }
  // A folder that doesn't exist lists as empty and doesn't throw.
  EXPECT_TRUE(FileWork::listFolder(course.path("nergens")).empty());
}

TEST(FolderFiles, CategoriesFromFolderOrGuess) {
  const struct {
    const char* folders;
    const char* name;
    const char* category;
  } cases[] = {
      {"", "Lecture notes week 1.pdf", "Boek"},        // before "lecture" of Slides
      {"", "Werkcollege 3.pdf", "Oefeningen"},         // before "college" of Slides
      {"", "Samenvatting tentamen.pdf", "Samenvattingen"},
      {"", "lab 3.pdf", "Opdrachten"},
      {"", "labrador.jpg", "Overige"},                 // \blabs?\b wants a whole word
      {"", "les 4.pptx", "Slides"},
      {"", "notes.txt", "Boek"},
      {"", "footnotes.txt", "Overige"},
      {"tentamens / 2023", "a.pdf", "Tentamens"},      // the folder in any case
      {" Slides ", "oefentoets.pdf", "Slides"},        // the folder wins over the name
      {"Tentamens 2023", "x.pdf", "Tentamens"},        // not a category name: guessed
      {"Overig", "x.pdf", "Overige"},
  };
  // Only the first folder counts, without regard to case or spaces around it: "tentamens / 2023"
  // is Tentamens. Where that is no category name the words decide, and a word inside another
  // doesn't count, as "footnotes" shows.
  for (const auto& c : cases) EXPECT_EQ(categoryOf(c.folders, c.name), c.category) << c.name;
}

// Runs of digits compare as numbers, so "a10b" comes after "a9c" and "x02" equals "x2". The last
// row has numbers too long for a signed 64-bit integer, so converting them to one would break the
// order.
TEST(FolderFiles, NaturalOrder) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"Week 2", "Week 10", -1}, {"week 2", "Week 2", 0},  {"a", "a1", -1},
      {"a10b", "a9c", 1},        {"x02", "x2", 0},         {"b", "a", 1},
      {"tentamen 10", "tentamen 9", 1}, {"v99999999999999999999", "v100000000000000000000", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(naturalCompare(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // Swapping the names must turn the sign around, or a sort using this comparison could not be
    // relied on. The result is exactly -1, 0 or 1.
    EXPECT_EQ(naturalCompare(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
}

// The last dot splits the name, unless it is the first character, and the dot stays with the
// extension. Stem and extension joined give back the name, even for "a.".
TEST(FolderFiles, SplitName) {
  const struct {
    const char* name;
    const char* stem;
    const char* extension;
  } cases[] = {{".env", ".env", ""}, {"archive.tar.gz", "archive.tar", ".gz"}, {"README", "README", ""},
               {"a.", "a", "."},     {"Verslag.pdf", "Verslag", ".pdf"}};
  for (const auto& c : cases) {
    EXPECT_EQ(splitName(c.name), std::make_pair(QString(c.stem), QString(c.extension))) << c.name;
  }
}

TEST(FolderFiles, MoveIntoTakesAFreeName) {
  Folder course;
  const QString here = course.file("notes.txt", "nieuw");
  course.file("Boek/notes.txt", "oud");
  course.file("Boek/notes 2.txt", "ouder");
  // Moving a file to the folder it is already in changes nothing; it must not collide with itself
  // and become "notes 2.txt".
  EXPECT_EQ(FileWork::moveInto(here, course.path()), here);
  // "notes.txt" and "notes 2.txt" are both taken, so the count goes on to 3. The slash at the end
  // of the target makes no difference.
  EXPECT_EQ(FileWork::moveInto(here, course.path("Boek") + "/"), course.path("Boek/notes 3.txt"));
  EXPECT_FALSE(QFile::exists(here));
  EXPECT_EQ(course.read("Boek/notes.txt"), "oud");
  EXPECT_EQ(course.read("Boek/notes 3.txt"), "nieuw");
  const QString other = course.file("x.pdf");
  // Folders missing from the target path are made on the way.
  EXPECT_EQ(FileWork::moveInto(other, course.path("Nieuw/Diep")), course.path("Nieuw/Diep/x.pdf"));
}

TEST(FolderFiles, RenameKeepsTheExtensionAndRefusesATakenName) {
  const struct {
    const char* to;
    const char* result;  // the folder's names after
  } cases[] = {
      {"a/b: c", "a-b- c.pdf|andere.pdf"},
      {"verslag", "andere.pdf|verslag.pdf"},  // only the case changes
      {"  ", "Verslag.pdf|andere.pdf"},
      {"Verslag", "Verslag.pdf|andere.pdf"},
      {"..", "...pdf|andere.pdf"},             // stays in the folder
  };
  // Each row starts with a fresh folder, since a rename would change the names the next one finds.
  // A slash or colon becomes a dash, and a blank name leaves the file as it was.
  for (const auto& c : cases) {
    Folder course;
    const QString file = course.file("Verslag.pdf", "mijn");
    course.file("andere.pdf", "ander");
    FileWork::renameFile(file, c.to);
    // Hidden files are listed too, otherwise "...pdf" would not show up. Capitals sort before
    // small letters here, which puts "Verslag.pdf" ahead of "andere.pdf".
    EXPECT_EQ(QDir(course.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join("|"), c.result) << c.to;
  }
  Folder course;
  const QString file = course.file("Verslag.pdf", "mijn");
  course.file("andere.pdf", "ander");
  // Now "verslag.pdf" is a second file, so the change of case that went through above must be
  // refused. This needs a file system that tells the two names apart.
  course.file("verslag.pdf", "een ander bestand");
  for (const char* taken : {"andere", "verslag"}) {
    try {
      FileWork::renameFile(file, taken);
      // Reached only when the rename didn't throw. An exception other than AppError isn't caught
      // here and fails the test as well.
      ADD_FAILURE() << "renamed onto " << taken;
    } catch (const AppError& e) {
      EXPECT_EQ(e.text(), "Er staat al een bestand met die naam.");
    }
  }
  // A refused rename leaves all three files with their own contents.
  EXPECT_EQ(course.read("Verslag.pdf"), "mijn");
  EXPECT_EQ(course.read("andere.pdf"), "ander");
  EXPECT_EQ(course.read("verslag.pdf"), "een ander bestand");
}

TEST(FolderFiles, CopyInto) {
  Folder disk;
  disk.file("Vak/Slides/week 1.pdf", "een");
  disk.file("Los/a.pdf", "los");
  disk.file("Los/sub/b.pdf");
  disk.file("Los/.DS_Store");
  disk.file("Vak/Boek/a.pdf", "al daar");
  const QString target = disk.path("Vak/Boek");
  const struct {
    QStringList sources;
    int count;
  } cases[] = {
      {{disk.path("Vak")}, 0},                    // holds the target
      {{disk.path("Vak/Boek/")}, 0},              // the target itself
      {{disk.path("Vak/Boek/a.pdf")}, 0},         // already there
      {{disk.path("Los/a.pdf")}, 1},              // as "a 2.pdf"
      {{disk.path("Los")}, 2},                    // dot files skipped
      {{disk.path("nergens.pdf")}, 0},
  };
  // The rows share one disk and run in order. The count is of files and not of sources: "Los"
  // gives 2, for a.pdf and sub/b.pdf. A source that is missing or can't be copied there counts 0
  // and throws nothing.
  for (const auto& c : cases) EXPECT_EQ(FileWork::copyInto(target, c.sources), c.count) << c.sources.join(",").toStdString();
  EXPECT_EQ(disk.read("Vak/Boek/a.pdf"), "al daar");
  EXPECT_EQ(disk.read("Vak/Boek/a 2.pdf"), "los");
  EXPECT_TRUE(QFile::exists(disk.path("Vak/Boek/Los/sub/b.pdf")));
  EXPECT_FALSE(QFile::exists(disk.path("Vak/Boek/Los/.DS_Store")));
  // A link to a folder that holds the target is that folder.
  ASSERT_EQ(::symlink(QFile::encodeName(disk.path("Vak")).constData(),
                      QFile::encodeName(disk.path("naar-vak")).constData()), 0);
  // The target folder doesn't exist yet, so the check has to work for a path whose last part is
  // still to be made. Without following the link, Vak would be copied into itself.
  EXPECT_EQ(FileWork::copyInto(disk.path("Vak/Slides/Oud"), {disk.path("naar-vak")}), 0);
}

TEST(FolderFiles, NearbyFolder) {
  auto course = [](const char* id, std::optional<QString> folder, int year = 1, std::optional<int> period = {}) {
    Course c;
    c.id = id;
    c.name = id;
    c.folderPath = std::move(folder);
    c.year = year;
    c.period = period;
    return c;
  };
  // The course that needs a folder: year 1, period 2. In the fourth row only "b" shares both, so
  // its parent "/data/B" wins over the folder of "a", which has no period.
  const Course me = course("me", std::nullopt, 1, 2);
  const struct {
    std::vector<Course> courses;
    std::optional<QString> suggestion;
  } cases[] = {
      {{me}, std::nullopt},
      {{me, course("a", "/home/u/Studie/Jaar 1/Analyse/")}, "/home/u/Studie/Jaar 1"},
      {{me, course("a", "/home/u/Studie/J1/A"), course("b", "/home/u/Studie/J2/B")}, "/home/u/Studie"},
      {{me, course("a", "/home/u/Studie/J1/A"), course("b", "/data/B/x", 1, 2)}, "/data/B"},
      {{me, course("a", "/home/u/A"), course("b", "/data/B")}, std::nullopt},
      {{me, course("a", "/A")}, "/"},
      {{me, course("me", "/x/y")}, std::nullopt},
  };
  // One other course suggests the parent of its folder; J1 and J2 together suggest the "Studie"
  // above both. Folders that share only the root suggest nothing, though a single "/A" does give
  // "/". An entry with the course's own id is passed over.
  for (const auto& c : cases) EXPECT_EQ(FileWork::nearbyFolder(c.courses, me), c.suggestion);
}

// The desktop's index stands in as a real child process on a PATH of its
// own, printing fixed lines and telling how it was called.
class ContentSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With nothing else on the PATH, a search tool installed on this machine can't answer, and its
    // own desktop can't influence which tool is chosen.
    env.set("PATH", tools.path().toUtf8()).unset("XDG_CURRENT_DESKTOP");
    course.file("Slides/week 1.pdf");
    course.file("Boek/reader.pdf");
    course.file("_oud/week 0.pdf");
    course.file(".verborgen/week.pdf");
  }
  // Puts a program called `name` on the PATH that writes its arguments to "args", one on each
  // line, prints `lines` and exits with `status`. Both files are closed on return, which matters
  // because Linux refuses to run a script that is still open for writing.
  void tool(const QString& name, const QString& lines, int status) {
    QFile script(tools.filePath(name));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Shell built-ins only: the PATH holds nothing else.
    QFile out(tools.filePath(name + ".out"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The newline at the end is needed: the shell's `read` reports failure on a last line without
    // one, and the loop would drop it.
    out.write(lines.toUtf8() + "\n");
    script.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                         "while IFS= read -r l; do printf '%s\\n' \"$l\"; done < '%2'\nexit %3\n")
                     .arg(tools.filePath("args"), out.fileName())
                     .arg(status)
                     .toUtf8());
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Holds the arguments of the latest call, as each run overwrites the file. An empty list means
  // that no tool ran since "args" was removed.
  QStringList args() const {
    QFile f(tools.filePath("args"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
  }
  QObject receiver;
  testing::ScopedEnv env;
  QTemporaryDir tools;
  Folder course;
};

TEST_F(ContentSearchTest, KeepsTheToolsOrderAndOnlyVisibleFilesOfTheFolder) {
  // Each line tests one rule: a heading, an indented file URL, a path elsewhere, a sibling folder
  // whose name merely starts with the course's, two hidden files, a second spelling of reader.pdf,
  // a plain hit and a file that is gone. Only the URL and the plain hit remain.
  const QString lines = QStringList{"Files:",
                                    "  " + QUrl::fromLocalFile(course.path("Boek/reader.pdf")).toString(),
                                    "/elders/week.pdf",
                                    course.path() + "-ander/Slides/week 1.pdf",
                                    course.path("_oud/week 0.pdf"),
                                    course.path(".verborgen/week.pdf"),
                                    course.path("Slides/../Boek/reader.pdf"),
                                    course.path("Slides/week 1.pdf"),
                                    course.path("Slides/bestaat niet.pdf")}
                            .join('\n');
  tool("tracker3", lines, 0);
  const auto found = await(searchContent(receiver, course.path() + "/", "  --help week "));
  EXPECT_EQ(names(found), (QStringList{"Boek / reader.pdf", "Slides / week 1.pdf"}));
  // The query is one argument after the options end.
  ASSERT_FALSE(args().isEmpty());
  // The spaces around the query are gone, but the one inside stays. Without the "--" a query like
  // this would be taken for an option.
  EXPECT_EQ(args().mid(args().size() - 2), (QStringList{"--", "--help week"}));
}

TEST_F(ContentSearchTest, FailedMissingOrBlankSearchesFindNothing) {
  // The path is a good one, so only the exit status 1 can make the result empty. The arguments
  // checked below show that the tool did run.
  tool("baloosearch", course.path("Slides/week 1.pdf"), 1);
  EXPECT_TRUE(await(searchContent(receiver, course.path(), "week")).empty());
  EXPECT_TRUE(args().contains("--directory=" + course.path()));
  // Clears the record of the last call, so that an empty `args()` proves a blank query starts no
  // program.
  QFile::remove(tools.filePath("args"));
  EXPECT_TRUE(await(searchContent(receiver, course.path(), "   ")).empty());
  EXPECT_TRUE(args().isEmpty());
  QFile::remove(tools.filePath("baloosearch"));
  EXPECT_TRUE(await(searchContent(receiver, course.path(), "week")).empty());
  // Baloo answers on a KDE desktop even where Tracker is found as well.
  tool("tracker3", "", 0);
  // Tracker succeeds with no hits here, so a result can only have come from Baloo.
  tool("baloosearch", course.path("Slides/week 1.pdf"), 0);
  env.set("XDG_CURRENT_DESKTOP", "KDE");
  EXPECT_EQ(names(await(searchContent(receiver, course.path(), "week"))), QStringList{"Slides / week 1.pdf"});
}

TEST_F(ContentSearchTest, ListingAnswersOnTheUiThreadAndARelativeFolderHoldsNothing) {
  EXPECT_EQ(await(listFolder(receiver, course.path())).size(), 2u);
  // From here "Slides" does lead to a real folder with a file in it, so the empty answer comes
  // from the path being relative.
  QDir::setCurrent(course.path());
  EXPECT_TRUE(await(listFolder(receiver, "Slides")).empty());
  // The file isn't there; the failure travels in the future and `await` throws it.
  EXPECT_THROW(await(renameFile(receiver, course.path("nergens.pdf"), "iets")), std::exception);
}

}  // namespace
}  // namespace vamsu::app
