/*
 * Drives MacSlot's website window, its app panel and its remembered app names through real Qt
 * widgets, with a fake clock and desktop. The website window blocks its caller, so the typing is
 * queued before it opens; the app panel returns at once, so the test finds it among the top-level
 * widgets and works it afterwards. Both report through a callback with an Answer, where no value
 * means cancelled and an empty list is still an answer.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "host/lock/MacSlot.h"
#include "host/lock/MacText.h"
#include "host/lock/SiteWindow.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/support/FakeTime.h"
#include "tests/support/FakeWindowControl.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::host {
namespace {

using Answer = std::optional<std::vector<std::string>>;

class SlotPickersTest : public ::testing::Test {
 protected:
  // What the website window answers when the test types `text` and presses
  // a button.
  Answer sitesAfter(const std::vector<std::string>& current, const QString& text, const char* button) {
    Answer answer;
    bool answered = false;
    // chooseSites blocks until its window closes, so the user's part has to be queued first: the
    // zero timer fires inside the window's own event loop, and the click ends that loop. The
    // reference captures hold because the answer comes before this function returns.
    QTimer::singleShot(0, [&] {
      auto* window = qobject_cast<SiteWindow*>(QApplication::activeModalWidget());
      ASSERT_TRUE(window);
      seen.emplace_back(window->editor()->toPlainText());
      focused = window->focusWidget() == window->editor();
      editorSize = window->editor()->size();
      window->editor()->setPlainText(text);
      window->findChild<QPushButton*>(button)->click();
    });
    slot.chooseSites(current, [&](Answer a) {
      answer = std::move(a);
      answered = true;
    });
    EXPECT_TRUE(answered) << "the window answers before it returns";
    return answer;
  }

  testing::FakeTime time;
  testing::FakeWindowControl desktop;
  QTemporaryDir dir;
  PreferenceStore prefs{dir.filePath("standaard.json")};
  // Members are built in declaration order, so the desktop, clock, folder and store must stand
  // above the slot that receives them. The last argument is the app's own id, which the app panel
  // leaves out of its answer.
  MacSlot slot{desktop, time, time, prefs, "nl.vamsu.tirlu"};
  // Grows by one with each window, so front() is what the first one showed; the two fields below
  // keep only the latest window's values.
  std::vector<QString> seen;
  bool focused = false;
  QSize editorSize;
};

TEST_F(SlotPickersTest, TheWebsiteWindowGivesTheDomainsTyped) {
  EXPECT_EQ(sitesAfter({"a.nl", "b.org"}, "https://WWW.Example.org/path, example.org; sub.example.org",
                       "bewaar"),
            (Answer{{"example.org", "sub.example.org"}}));
  EXPECT_EQ(seen.front(), "a.nl\nb.org") << "the current sites, one per line";
  EXPECT_TRUE(focused) << "the user types at once";
  EXPECT_EQ(editorSize, QSize(320, 180));
  EXPECT_EQ(desktop.raises, 1);
  // Cancelling gives no value even with text typed, while saving an empty editor gives an empty
  // list.
  EXPECT_EQ(sitesAfter({}, "example.org", "annuleer"), Answer{});
  EXPECT_EQ(sitesAfter({}, "", "bewaar"), Answer{std::vector<std::string>{}});
  // Words without a dot and blank lines yield nothing, and x.nl:80 loses its port.
  EXPECT_EQ(sitesAfter({}, "geen-domein\nook niet\n\r\nx.nl:80", "bewaar"), (Answer{{"x.nl"}}));
}

TEST_F(SlotPickersTest, TheExplanationNamesTheBrowsersOfThisPlatform) {
  EXPECT_EQ(SiteWindow::explanation(),
            MacText::text("Eén website per regel, bijvoorbeeld youtube.com. Werkt in Chromium, Chrome "
                          "en Firefox met de extensie van TIRLU.",
                          "One website per line, for example youtube.com. Works in Chromium, Chrome and "
                          "Firefox with the TIRLU extension.",
                          "Eine Website pro Zeile, zum Beispiel youtube.com. Funktioniert in Chromium, "
                          "Chrome und Firefox mit der Erweiterung von TIRLU.",
                          "Un site par ligne, par exemple youtube.com. Fonctionne dans Chromium, Chrome "
                          "et Firefox avec l’extension de TIRLU."));
}

TEST_F(SlotPickersTest, NamesAreRememberedAndGivenSorted) {
  slot.rememberNames({});
  EXPECT_FALSE(prefs.value(MacSlot::kNamesKey)) << "nothing given, nothing written";
  // A string where a map of names belongs must not break the lookup: the id itself comes back.
  prefs.set(MacSlot::kNamesKey, PrefValue("geen woordenboek"));
  EXPECT_EQ(slot.names({"org.b"}), std::vector<std::string>{"org.b"});
  slot.rememberNames({{"org.b", "Bee"}, {"org.z", "Aap"}});
  // The second call merges: org.b gets its new name and org.z keeps Aap.
  slot.rememberNames({{"org.b", "Beer"}});
  EXPECT_EQ(slot.names({"org.b", "org.z", "Org.nooit"}),
            (std::vector<std::string>{"Aap", "Beer", "Org.nooit"}));
}

TEST_F(SlotPickersTest, TheAppPanelTakesEachChosenEntryOnce) {
  const QString apps = dir.filePath("data/applications");
  QDir().mkpath(apps);
  auto entry = [&](const QString& file, const QString& name) {
    QFile f(apps + "/" + file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n").toUtf8());
  };
  entry("org.game.Spel.desktop", "Spel");
  entry("nl.vamsu.tirlu.desktop", "TIRLU");
  QFile(apps + "/leeg.desktop").open(QIODevice::WriteOnly);
  // A second path to the same entry, outside the applications folder, to show that the answer
  // counts entries and not paths.
  QFile::link(apps + "/org.game.Spel.desktop", dir.filePath("ook-spel.desktop"));
  testing::ScopedEnv env;
  env.set("XDG_DATA_DIRS", dir.filePath("data").toUtf8()).set("XDG_DATA_HOME", dir.filePath("thuis").toUtf8());

  std::vector<Answer> answers;
  // Opens the panel and returns it while its answer is still pending. The visibility check passes
  // over a panel that was closed earlier but still exists.
  auto open = [&] {
    slot.chooseApps([&](Answer a) { answers.push_back(std::move(a)); });
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* panel = qobject_cast<QFileDialog*>(w); panel && panel->isVisible()) return panel;
    }
    return static_cast<QFileDialog*>(nullptr);
  };

  QFileDialog* panel = open();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(answers.empty()) << "the answer comes later";
  EXPECT_FALSE(panel->isModal());
  EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(panel->nameFilters(), QStringList{"*.desktop"});
  EXPECT_EQ(panel->directory().absolutePath(), "/usr/share/applications");
  EXPECT_EQ(panel->windowTitle(), MacText::text("Kies de apps die op slot gaan tijdens focus.",
                                                "Choose the apps that lock during focus.",
                                                "Wähle die Apps, die während des Fokus gesperrt werden.",
                                                "Choisissez les apps verrouillées pendant le focus."));
  panel->setDirectory(apps);
  // Quoted names pick several files at once; the link needs its full path because it lies outside
  // the panel's folder.
  panel->findChild<QLineEdit*>("fileNameEdit")
      ->setText("\"nl.vamsu.tirlu.desktop\" \"org.game.Spel.desktop\" \"leeg.desktop\" \"" +
                dir.filePath("ook-spel.desktop") + "\"");
  const QString lock = MacText::text("Op slot", "Lock", "Sperren", "Verrouiller");
  for (QPushButton* button : panel->findChildren<QPushButton*>()) {
    if (button->text() == lock) button->click();
  }
  ASSERT_EQ(answers.size(), 1u);
  // Four files leave one id: the app itself is dropped, the empty file holds no entry, and the
  // link leads to Spel again.
  EXPECT_EQ(answers[0], (Answer{{"org.game.Spel"}}));
  EXPECT_EQ(slot.names({"org.game.Spel"}), std::vector<std::string>{"Spel"});

  panel = open();
  ASSERT_TRUE(panel);
  panel->reject();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], Answer{});
}

}  // namespace
}  // namespace vamsu::host
