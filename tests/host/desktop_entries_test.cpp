/*
 * Writes small XDG folder trees into a temporary directory and checks what the desktop code makes
 * of them: which apps a menu lists, which icon file is found and drawn, which language and desktop
 * an entry is read for, and which app a window belongs to. The fixture lays down the same set of
 * entries before each test, and a test that needs more writes them before it reads. The last two
 * tests need no tree: they run tables of systemd unit names and of session facts through functions
 * that choose by their arguments alone.
 */
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

#include "host/lock/InstalledApps.h"
#include "host/lock/MacSlot.h"
#include "platform/desktop/AppIdentifier.h"
#include "platform/desktop/AppScope.h"
#include "platform/desktop/DesktopEntries.h"
#include "platform/desktop/WindowControlChoice.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/support/FakeTime.h"
#include "tests/support/FakeWindowControl.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu {
namespace {

// A temporary XDG tree: the user's data folder and two system ones.
class XdgTree : public ::testing::Test {
 protected:
  // Nearly every entry stands for one rule of listing, so a changed key here changes what the
  // tests below expect. "dup" lies in all three folders under a different name each time, so the
  // name that comes out tells which copy was taken. "gewist" is hidden only in the home copy, and
  // the system's copy would be listed if that did not count.
  XdgTree() {
    home = dir.filePath("home");
    sys = dir.filePath("sys");
    other = dir.filePath("other");
    write(other, "dup", "Name=Tweede systeemkopie\n");
    write(sys, "dup", "Name=Systeemkopie\n");
    write(home, "dup", "Name=Eigen kopie\n");
    write(sys, "nl.vamsu.tirlu", "Name=TIRLU\n");
    write(sys, "verborgen", "Name=Verborgen\nNoDisplay=true\n");
    write(home, "gewist", "Name=Gewist\nHidden=true\n");
    write(sys, "gewist", "Name=Gewist van het systeem\n");
    write(sys, "alleen-kde", "Name=Alleen KDE\nOnlyShowIn=KDE;\n");
    write(sys, "niet-gnome", "Name=Niet GNOME\nNotShowIn=GNOME;X-Cinnamon;\n");
    write(sys, "ontbreekt", "Name=Ontbreekt\nTryExec=/geen/programma/hier\n");
    write(sys, "link", "Type=Link\nName=Een link\nURL=https://example.org\n");
    write(sys, "zonder-naam", "Exec=true\n");
    write(sys, "sub/diep", "Name=beta\nName[nl]=Bèta\nStartupWMClass=DiepKlasse\n");
    write(sys, "a1", "Name=alpha\nIcon=" + icon() + "\n");
    write(sys, "a2", "Name=Alpha\nIcon=geen-pictogram-met-deze-naam\n");
    write(sys, "zulu", "Name=Zulu\n");
  }

  // Draws the picture once and gives its path, which goes into the Icon key as an absolute path.
  // It is 16 pixels wide and of one colour, so a test can tell that it was enlarged by looking at
  // size and colour.
  QString icon() {
    const QString path = dir.filePath("pictogram.png");
    if (!QFile::exists(path)) {
      QImage image(16, 16, QImage::Format_ARGB32);
      image.fill(QColor(200, 40, 40));
      image.save(path);
    }
    return path;
  }

  // Puts one entry in data/applications. An id with a slash, such as "sub/diep", becomes a file in
  // a subfolder, hence the mkpath on the file's own folder. `keys` must end in a newline, because
  // Exec is added right behind it. The action group at the end carries a Name too: a reader that
  // ran on past the main group would give "zonder-naam" the name "Niet deze" and list it.
  static void write(const QString& data, const QString& id, const QString& keys) {
    const QString path = data + "/applications/" + id + ".desktop";
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString text = "[Desktop Entry]\n";
    // An entry that brings its own Type must put it first in `keys`, or it ends up with two.
    if (!keys.startsWith("Type=")) text += "Type=Application\n";
    text += keys + "Exec=true\n[Desktop Action extra]\nName=Niet deze\n";
    file.write(text.toUtf8());
  }

  // Desktop and languages are given by hand, so the outcome does not hang on the session that runs
  // the tests. Without locales the plain Name counts: "beta", not "Bèta".
  EntryContext context(QStringList locales = {}) const {
    EntryContext c;
    c.currentDesktops = {"GNOME"};
    c.locales = std::move(locales);
    return c;
  }

  QTemporaryDir dir;
  QString home, sys, other;
};

TEST_F(XdgTree, InstalledAppsAsAMenuWouldListThem) {
  // The order of the folders is their rank: home goes before sys, and sys before other.
  const auto apps = host::installedAppsIn({home, sys, other}, context(), "nl.vamsu.tirlu");
  std::vector<std::pair<std::string, std::string>> listed;
  for (const auto& app : apps) listed.emplace_back(app.id, app.name);
  // The user's copy wins and hides the others; a hidden user copy deletes
  // the system's; the own app, NoDisplay, another desktop's, a missing
  // TryExec, a link and a nameless entry are left out. Case does not order:
  // "alpha" and "Alpha" keep the order they were found in.
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                        {"a1", "alpha"}, {"a2", "Alpha"}, {"sub-diep", "beta"},
                        {"dup", "Eigen kopie"}, {"zulu", "Zulu"}}));
  ASSERT_FALSE(apps[0].icon.isEmpty());
  const QImage drawn = QImage::fromData(apps[0].icon, "PNG");
  // The source is only 16 pixels wide, so this size shows that it was scaled up.
  EXPECT_EQ(drawn.size(), QSize(64, 64));
  EXPECT_EQ(drawn.pixelColor(32, 32), QColor(200, 40, 40)) << "the icon fills the square";
  EXPECT_TRUE(apps[1].icon.isEmpty()) << "no icon of that name anywhere";
}

// Icons as a desktop finds them, each drawn to fill the 64 square: a theme
// icon at the size that fits best, a drawing, a small picture, an XPM in the
// pixmaps folder named by its name, an XPM by its path, and the desktop's
// own theme before the one it inherits.
TEST_F(XdgTree, EveryIconIsFoundAsTheDesktopFindsItAndFillsTheSquare) {
  // Without a format Qt goes by the file's extension. A failed ASSERT leaves only this lambda, and
  // the test itself runs on.
  const auto save = [](const QString& path, int side, QColor colour, const char* format = nullptr) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, format));
  };
  const auto text = [](const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  };
  const QString icons = sys + "/icons";
  // Three kinds of folder, so that size matching has something to choose from: 16 and 48 are set
  // sizes, while the scalable one covers 8 up to 512 and so takes in 64.
  text(icons + "/hicolor/index.theme",
       "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,48x48/apps,scalable/apps\n\n"
       "[16x16/apps]\nSize=16\nType=Threshold\n\n[48x48/apps]\nSize=48\nType=Fixed\n\n"
       "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
  // Holds a single icon of its own and inherits hicolor, which is how "groot" and "tekening" can
  // be found while "Eigen" is the theme.
  text(icons + "/Eigen/index.theme",
       "[Icon Theme]\nName=Eigen\nInherits=hicolor\nDirectories=64x64/apps\n\n[64x64/apps]\nSize=64\n");
  save(icons + "/hicolor/16x16/apps/groot.png", 16, QColor(200, 0, 0));
  save(icons + "/hicolor/48x48/apps/groot.png", 48, QColor(0, 160, 0));
  save(icons + "/hicolor/16x16/apps/klein.png", 16, QColor(0, 0, 200));
  text(icons + "/hicolor/scalable/apps/tekening.svg",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">)"
       R"(<rect width="48" height="48" fill="#c08000"/></svg>)");
  save(icons + "/Eigen/64x64/apps/eigen.png", 64, QColor(90, 90, 90));
  save(sys + "/pixmaps/oud.xpm", 32, QColor(120, 0, 120), "XPM");
  save(dir.filePath("los/pad.xpm"), 32, QColor(0, 120, 120), "XPM");

  const IconLookup lookup(iconBaseDirs({home, sys}), "Eigen");
  // Neither folder is 64: 48 is 16 away and 16 is 48 away, so the 48 picture wins.
  EXPECT_EQ(lookup.file("groot", 64), icons + "/hicolor/48x48/apps/groot.png") << "the nearest size";
  EXPECT_EQ(lookup.file("groot", 16), icons + "/hicolor/16x16/apps/groot.png") << "the size asked";
  EXPECT_EQ(lookup.file("tekening", 64), icons + "/hicolor/scalable/apps/tekening.svg");
  EXPECT_EQ(lookup.file("eigen", 64), icons + "/Eigen/64x64/apps/eigen.png") << "the desktop's theme";
  EXPECT_EQ(lookup.file("oud", 64), sys + "/pixmaps/oud.xpm") << "a name in the pixmaps folder";
  EXPECT_EQ(lookup.file("oud.xpm", 64), sys + "/pixmaps/oud.xpm") << "a name with its extension";
  // An absolute path is taken as it stands, even though this one lies outside both data folders.
  EXPECT_EQ(lookup.file(dir.filePath("los/pad.xpm"), 64), dir.filePath("los/pad.xpm"));
  EXPECT_EQ(lookup.file("nergens", 64), std::nullopt);
  // Only the Eigen theme has this icon. With no theme named, that folder must not be searched just
  // because it is there.
  EXPECT_EQ(IconLookup(iconBaseDirs({home, sys}), QString()).file("eigen", 64), std::nullopt)
      << "another theme's icon without that theme";

  // Every file has a colour of its own, so the colour drawn also proves which file was used:
  // "groot" must come out green, from the 48 picture, and not red from the 16 one.
  const struct {
    const char* icon;
    QColor colour;
  } drawn[] = {{"groot", QColor(0, 160, 0)},           {"klein", QColor(0, 0, 200)},
               {"tekening", QColor(0xc0, 0x80, 0x00)}, {"oud", QColor(120, 0, 120)},
               {"eigen", QColor(90, 90, 90)}};
  for (const auto& d : drawn) {
    const auto file = lookup.file(d.icon, 64);
    // Stops here when nothing was found, since the next line takes the value out of the optional.
    ASSERT_TRUE(file) << d.icon;
    const QImage picture = QImage::fromData(host::iconPng(*file), "PNG");
    ASSERT_EQ(picture.size(), QSize(64, 64)) << d.icon;
    // Filled from edge to edge, not a small picture in its middle.
    for (const QPoint at : {QPoint(2, 2), QPoint(32, 32), QPoint(61, 61)}) {
      EXPECT_EQ(picture.pixelColor(at), d.colour) << d.icon << " at " << at.x() << "," << at.y();
    }
  }

  // These two go through the whole listing instead of the lookup alone. "oud" is reached through
  // the pixmaps folder, "eigen" only because the context names its theme, so both must be written
  // before the folders are read.
  write(sys, "xterm", "Name=XTerm\nIcon=oud\n");
  EntryContext themed = context();
  themed.iconTheme = "Eigen";
  write(sys, "eigen", "Name=Eigen\nIcon=eigen\n");
  std::set<std::string> withIcon;
  for (const auto& app : host::installedAppsIn({home, sys, other}, themed, "nl.vamsu.tirlu")) {
    if (!app.icon.isEmpty()) withIcon.insert(app.id);
  }
  EXPECT_TRUE(withIcon.contains("xterm") && withIcon.contains("eigen"));
}

TEST_F(XdgTree, EntriesReadTheirLanguageAndDesktop) {
  // Reads one file directly, without the ranking of folders or the filtering of a list. An entry
  // meant for another desktop therefore still comes back, with `shown` false, whereas a link is no
  // app at all and gives nothing.
  const auto read = [&](const QString& id, QStringList locales, QStringList desktops) {
    EntryContext c = context(std::move(locales));
    c.currentDesktops = std::move(desktops);
    return readDesktopEntry(sys + "/applications/" + id + ".desktop", id.toStdString(), c);
  };
  // nl_BE has no name of its own here and falls back to Name[nl]; German has neither and gets the
  // plain Name.
  EXPECT_EQ(read("sub/diep", EntryContext::localesOf("nl_BE.UTF-8"), {})->name, "Bèta");
  EXPECT_EQ(read("sub/diep", EntryContext::localesOf("de_DE"), {})->name, "beta");
  EXPECT_EQ(read("sub/diep", {}, {})->startupWmClass, "DiepKlasse");
  EXPECT_TRUE(read("alleen-kde", {}, {"KDE"})->shown);
  // One match in the session's list is enough to decide: GNOME comes second here, yet
  // NotShowIn=GNOME on the next line still hides its entry.
  EXPECT_FALSE(read("alleen-kde", {}, {"ubuntu", "GNOME"})->shown);
  EXPECT_FALSE(read("niet-gnome", {}, {"ubuntu", "GNOME"})->shown);
  EXPECT_FALSE(read("link", {}, {}).has_value());

  // From most to least specific, with the encoding dropped: country and modifier, country,
  // modifier, then the bare language.
  EXPECT_EQ(EntryContext::localesOf("de_CH.UTF-8@euro"),
            (QStringList{"de_CH@euro", "de_CH", "de@euro", "de"}));
  EXPECT_TRUE(EntryContext::localesOf("C.UTF-8").isEmpty());
  // The id is the path below "applications" with its slashes turned into dashes. A file outside
  // the known folders has only its base name to go by.
  EXPECT_EQ(desktopIdOf(sys + "/applications/sub/diep.desktop", {home, sys}), "sub-diep");
  EXPECT_EQ(desktopIdOf("/elders/los.desktop", {home, sys}), "los");
}

TEST_F(XdgTree, TheSlotListsTheAppsOfTheEnvironmentsFolders) {
  testing::ScopedEnv env;
  // The same three folders in the same rank as in the first test, now by way of the environment:
  // home on its own, then the system ones separated by a colon.
  env.set("XDG_DATA_HOME", home.toUtf8()).set("XDG_DATA_DIRS", (sys + ":" + other).toUtf8());
  env.set("XDG_CURRENT_DESKTOP", "GNOME");
  testing::FakeTime time;
  testing::FakeWindowControl desktop;
  PreferenceStore prefs(dir.filePath("standaard.json"));
  host::MacSlot slot(desktop, time, time, prefs, "nl.vamsu.tirlu");
  const auto apps = slot.installedApps();
  ASSERT_EQ(apps.size(), 5u);
  // Fourth by name, after "alpha", "Alpha" and "beta". The place holds in Dutch as well, since
  // "Bèta" also sorts before "Eigen kopie".
  EXPECT_EQ(apps[3].name, "Eigen kopie");
}

TEST_F(XdgTree, AWindowIsNamedByItsHintsInOrderOfTrust) {
  // 4242 plays the app's own process id, so a window with that number can be recognised when its
  // names say nothing.
  AppIdentifier ids(DesktopIndex(applicationEntries({home, sys}, context())), "nl.vamsu.tirlu", 4242);
  using H = AppIdentifier::Hints;
  // Both hints name an installed app, so this shows which one goes first. The ".desktop" ending is
  // taken off before the comparison.
  EXPECT_EQ(ids.idOf(H{{"sub-diep.desktop"}, {"zulu"}, 0}), "sub-diep") << "the compositor's id first";
  // "window:3" belongs to no entry and must not end the search; the class is tried next.
  EXPECT_EQ(ids.idOf(H{{"window:3"}, {"diepklasse"}, 0}), "sub-diep") << "StartupWMClass, any case";
  EXPECT_EQ(ids.idOf(H{{}, {"ZULU"}, 0}), "zulu") << "an id in other case";
  EXPECT_EQ(ids.idOf(H{{}, {"onbekend"}, 4242}), "nl.vamsu.tirlu") << "the own process";
  EXPECT_EQ(ids.idOf(H{{}, {"onbekend"}, 0}), "");
  EXPECT_EQ(ids.nameOf("sub-diep"), "beta");
}

TEST(AppScope, TheUnitNamesTheApp) {
  // A dash inside a name is written as \x2d, so it cannot be mistaken for one that separates
  // parts. From "app-gnome-firefox\x2desr-1234.scope" the prefix, the launcher and the number go,
  // and what is left is unescaped to "firefox-esr". A snap's two parts are joined by an
  // underscore. Units that carry no app name give nothing.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"app-gnome-org.gnome.Nautilus-4242.scope", "org.gnome.Nautilus"},
      {"app-gnome-firefox\\x2desr-1234.scope", "firefox-esr"},
      {"app-org.kde.dolphin-2a4c7e1b0d9f4e2c8a6b.scope", "org.kde.dolphin"},
      {"app-flatpak-org.videolan.VLC-7.scope", "org.videolan.VLC"},
      {"app-firefox\\x2desr@3f2a.service", "firefox-esr"},
      {"app-gnome-tirlu\\x2dslotklant@autostart.service", "tirlu-slotklant"},
      {"snap.vlc.vlc-8d3e.scope", "vlc_vlc"},
      {"session-2.scope", std::nullopt},
      {"user@1000.service", std::nullopt},
      {"app-.scope", std::nullopt},
  };
  for (const auto& [unit, id] : cases) EXPECT_EQ(AppScope::idOfUnit(unit), id) << unit;

  QTemporaryDir proc;
  QDir().mkpath(proc.filePath("77"));
  QFile cgroup(proc.filePath("77/cgroup"));
  ASSERT_TRUE(cgroup.open(QIODevice::WriteOnly));
  cgroup.write("1:name=systemd:/\n0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
               "app-gnome-tirlu\\x2dslotklant-77.scope\n");
  // Closing writes out what QFile still buffers; the lookup opens the file anew and could
  // otherwise find it empty.
  cgroup.close();
  EXPECT_EQ(AppScope::idOfProcess(77, proc.path()), "tirlu-slotklant");
  EXPECT_EQ(AppScope::idOfProcess(78, proc.path()), std::nullopt);
}

TEST(WindowControlChoice, EachSessionGetsItsOwnWay) {
  using K = WindowControlKind;
  struct Case {
    SessionFacts facts;
    K kind;
  };
  // Both bus flags are off unless a row sets them, so a row shows just the facts that matter to
  // it.
  auto facts = [](QString platform, QString type, QStringList desktops, bool x11, bool wayland,
                  bool kwin = false, bool extension = false) {
    SessionFacts f;
    f.qtPlatform = std::move(platform);
    f.sessionType = std::move(type);
    f.desktops = std::move(desktops);
    f.x11Display = x11;
    f.waylandDisplay = wayland;
    f.kwinOnBus = kwin;
    f.gnomeExtensionOnBus = extension;
    return f;
  };
  // Neighbouring rows often differ in one fact, which is then what decides. On KDE under X11,
  // losing KWin from the bus turns KWin into X11; under Wayland it leaves None. GNOME on Wayland
  // gets GnomeShell with the extension and Freezer without. The sway row runs Qt on xcb, yet its
  // Wayland session decides. The last row has only a Wayland display to go by.
  const Case cases[] = {
      {facts("offscreen", "x11", {"KDE"}, true, false, true), K::None},
      {facts("wayland", "wayland", {"KDE"}, true, true, true), K::KWin},
      {facts("xcb", "x11", {"KDE"}, true, false, true), K::KWin},
      {facts("xcb", "x11", {"KDE"}, true, false, false), K::X11},
      {facts("wayland", "wayland", {"KDE"}, true, true, false), K::None},  // never frozen
      {facts("xcb", "x11", {"ubuntu", "GNOME"}, true, false), K::X11},
      {facts("xcb", "", {"XFCE"}, true, false), K::X11},
      {facts("wayland", "wayland", {"ubuntu", "GNOME"}, true, true, false, true), K::GnomeShell},
      {facts("wayland", "wayland", {"GNOME"}, true, true), K::Freezer},
      {facts("xcb", "wayland", {"sway"}, true, true), K::Wlroots},
      {facts("wayland", "", {}, false, true), K::Wlroots},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseWindowControl(c.facts), c.kind)
        << c.facts.qtPlatform.toStdString() << " " << c.facts.desktops.join(':').toStdString();
  }
}

}  // namespace
}  // namespace vamsu
