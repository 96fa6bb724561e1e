// TIRLU installed as a desktop app: the install into a throwaway DESTDIR,
// checked the way the desktop and the software centres read it, the
// installed executable run from there, the removal, and the Debian package
// made from the same install. Also a run from the build tree, which keeps to
// the build's own files.

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/ui/paint/LogoPainter.h"
#include "platform/browser/HostManifests.h"
#include "platform/json/Json.h"
#include "tests/support/Waiting.h"

namespace vamsu {
namespace {

const QString kBuild = QStringLiteral(TIRLU_BUILD_DIR);
const QString kSource = QStringLiteral(TIRLU_SOURCE_DIR);
const QString kBundleId = QStringLiteral(TIRLU_BUNDLE_ID);
const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

struct Ran {
  int exitCode = -1;
  QString output;
};

// Runs a program to its end; its output and errors together.
// Runs `program` to its end, however long that takes here.
Ran run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(-1)) return {-1, program + QStringLiteral(" did not start")};
  process.waitForFinished(-1);
  const QString output = QString::fromUtf8(process.readAll());
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, output};
}

// Installs the build into `root` as DESTDIR, below `prefix`, as `make
// install` does; answers the files installed, relative to the root.
QStringList install(const QString& root, const QString& prefix) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DESTDIR"), root);
  const Ran installed =
      run(QStringLiteral(TIRLU_CMAKE), {"--install", kBuild, "--prefix", prefix, "--strip"}, env);
  EXPECT_EQ(installed.exitCode, 0) << installed.output.toStdString();
  // The root was empty: all that is in it now was installed.
  QStringList files;
  for (QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
    files << QDir(root).relativeFilePath(it.next());
  }
  files.sort();
  return files;
}

// The helper's manifests for every user, relative to the root, as the
// browsers read them: Firefox's and the Chromium family's.
const QStringList kSystemManifests{
    QStringLiteral("etc/chromium/native-messaging-hosts/nl.vamsu.tirlu.json"),
    QStringLiteral("etc/opt/chrome/native-messaging-hosts/nl.vamsu.tirlu.json"),
    QStringLiteral("etc/opt/edge/native-messaging-hosts/nl.vamsu.tirlu.json"),
    QStringLiteral("usr/lib/mozilla/native-messaging-hosts/nl.vamsu.tirlu.json"),
};

// Each of them is, byte for byte, what TIRLU writes for a user, naming
// `host` (an absolute path, as installed).
void expectSystemManifestsNaming(const QString& root, const QString& host) {
  for (const QString& manifest : kSystemManifests) {
    QFile in(root + u'/' + manifest);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << manifest.toStdString();
    const auto family = manifest.contains(QStringLiteral("mozilla")) ? browser::HostManifests::Family::Firefox
                                                                     : browser::HostManifests::Family::Chromium;
    EXPECT_EQ(QString::fromUtf8(in.readAll()), QString::fromUtf8(browser::HostManifests::manifest(family, host)))
        << manifest.toStdString();
  }
}

// A user of its own for a run of TIRLU: a home where Chromium and Firefox
// have run, and the XDG folders inside it.
class User {
 public:
  User() {
    // What each browser's first start leaves, as Debian 12's make it.
    for (const QString& made : {QStringLiteral(".config/chromium/Local State"),
                                QStringLiteral(".config/mozilla/firefox/profiles.ini")}) {
      QDir(home()).mkpath(QFileInfo(file(made)).path());
      (void)QFile(file(made)).open(QIODevice::WriteOnly);
    }
    QDir(home()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir_.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(home()).mkpath(QStringLiteral("demo"));
    for (const QString& name : QDir(kSource + QStringLiteral("/demo/data")).entryList(QDir::Files)) {
      QFile::copy(kSource + QStringLiteral("/demo/data/") + name, dir_.filePath(QStringLiteral("demo/")) + name);
    }
  }

  QString home() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys()) {
      if (name.startsWith(QStringLiteral("VAMSU_")) || name.startsWith(QStringLiteral("XDG_"))) env.remove(name);
    }
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), file(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), file(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), file(QStringLiteral(".local/state")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), file(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VAMSU_DATA"), file(QStringLiteral("demo")));
    return env;
  }

  // Starts `program` as an ordinary run and answers the host that the
  // manifests it writes for both browsers name (empty when they differ or
  // never came).
  QString hostNamedBy(const QString& program) const {
    const QString chromium = file(QStringLiteral(".config/chromium/NativeMessagingHosts/nl.vamsu.tirlu.json"));
    const QString firefox = file(QStringLiteral(".mozilla/native-messaging-hosts/nl.vamsu.tirlu.json"));
    QProcess tirlu;
    tirlu.setProcessEnvironment(environment());
    tirlu.start(program, {});
    // However long the start takes here, while it runs.
    testing::waitUntil([&] {
      return (QFileInfo(chromium).size() > 0 && QFileInfo(firefox).size() > 0) || tirlu.state() == QProcess::NotRunning;
    });
    const bool written = QFileInfo(chromium).size() > 0 && QFileInfo(firefox).size() > 0;
    tirlu.terminate();
    if (!tirlu.waitForFinished(10'000)) tirlu.kill();
    tirlu.waitForFinished(-1);
    if (!written) {
      ADD_FAILURE() << program.toStdString() << " wrote no manifests: " << tirlu.readAll().toStdString();
      return {};
    }
    const auto pathIn = [](const QString& manifest) {
      QFile in(manifest);
      if (!in.open(QIODevice::ReadOnly)) return QString();
      const Json json = Json::parse(in.readAll().toStdString(), nullptr, false);
      return json.is_object() && json.contains("path") && json["path"].is_string()
                 ? QString::fromStdString(json["path"].get<std::string>())
                 : QString();
    };
    const QString host = pathIn(chromium);
    return host == pathIn(firefox) ? host : QString();
  }

 private:
  QTemporaryDir dir_;
};

// One key's value in the desktop entry's main group.
QString entryValue(const QString& entry, const QString& key) {
  const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                QRegularExpression::MultilineOption);
  return line.match(entry).captured(1);
}

QString read(const QString& path) {
  QFile in(path);
  return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

TEST(Install, PutsADesktopAppInPlaceAndTakesItAwayAgain) {
  QTemporaryDir dir;
  const QString root = dir.filePath(QStringLiteral("root"));
  const QString prefix = QStringLiteral("/usr/local");
  const QStringList files = install(root, prefix);
  const QString installed = root + prefix;
  for (const char* expected :
       {"bin/TIRLU", TIRLU_INSTALLED_HOST, "share/gnome-shell/extensions/tirlu@vamsu.nl/extension.js",
        "share/gnome-shell/extensions/tirlu@vamsu.nl/metadata.json", "share/tirlu/browser/extension/manifest.json",
        "share/tirlu/browser/tirlu@vamsu.nl.xpi", "share/doc/tirlu/copyright", "share/doc/tirlu/changelog.gz",
        "share/man/man1/TIRLU.1.gz"}) {
    EXPECT_TRUE(files.contains(QStringLiteral("usr/local/") + QLatin1String(expected))) << expected;
  }
  // An install for every user tells every user's browsers where its helper
  // is, in the folders the browsers read whatever the prefix.
  expectSystemManifestsNaming(root, prefix + QStringLiteral("/" TIRLU_INSTALLED_HOST));
  for (const QString& manifest : kSystemManifests) EXPECT_TRUE(files.contains(manifest)) << manifest.toStdString();
  EXPECT_FALSE(files.contains(QStringLiteral("usr/local/share/lintian/overrides/tirlu"))) << "only the package's";

  // The desktop entry names the installed program, the icon and the window.
  const QString entryFile = installed + QStringLiteral("/share/applications/") + kBundleId + QStringLiteral(".desktop");
  const Ran entryCheck = run(QStringLiteral("desktop-file-validate"), {entryFile});
  EXPECT_EQ(entryCheck.exitCode, 0) << entryCheck.output.toStdString();
  EXPECT_EQ(entryCheck.output, QString()) << "no warnings or hints either";
  const QString entry = read(entryFile);
  EXPECT_EQ(entryValue(entry, QStringLiteral("Exec")), prefix + QStringLiteral("/bin/TIRLU"));
  EXPECT_TRUE(QFileInfo(root + prefix + QStringLiteral("/bin/TIRLU")).isExecutable());
  EXPECT_EQ(entryValue(entry, QStringLiteral("Icon")), kBundleId);
  EXPECT_EQ(entryValue(entry, QStringLiteral("StartupWMClass")), QStringLiteral("TIRLU"));
  EXPECT_EQ(entryValue(entry, QStringLiteral("Categories")), QStringLiteral("Education;"));

  // The metainfo, as software centres read it, launches that entry.
  const QString metainfo = installed + QStringLiteral("/share/metainfo/") + kBundleId + QStringLiteral(".metainfo.xml");
  const Ran metainfoCheck = run(QStringLiteral("appstreamcli"), {"validate", "--no-net", metainfo});
  EXPECT_EQ(metainfoCheck.exitCode, 0) << metainfoCheck.output.toStdString();
  EXPECT_TRUE(read(metainfo).contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(kBundleId)));

  // Every icon size, drawn by the painter that draws the window's icon too.
  for (const int size : kIconSizes) {
    const QImage icon(installed + QStringLiteral("/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kBundleId));
    ASSERT_FALSE(icon.isNull()) << size;
    EXPECT_EQ(icon.size(), QSize(size, size));
    EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32), app::appIconImage(size).convertToFormat(QImage::Format_ARGB32))
        << size;
  }

  // The installed program runs from there: a screenshot run of the
  // demonstration data, and an ordinary run whose helper manifests name the
  // installed host.
  const User user;
  QProcessEnvironment photo = user.environment();
  photo.insert(QStringLiteral("VAMSU_FOTO"), user.file(QStringLiteral("shot.png")));
  photo.insert(QStringLiteral("VAMSU_SCHERP"), QStringLiteral("1"));
  const Ran shot = run(installed + QStringLiteral("/bin/TIRLU"), {}, photo);
  EXPECT_EQ(shot.exitCode, 0) << shot.output.toStdString();
  EXPECT_EQ(QImage(user.file(QStringLiteral("shot.png"))).size(), QSize(1200, 800));
  const QString host = user.hostNamedBy(installed + QStringLiteral("/bin/TIRLU"));
  EXPECT_EQ(host, installed + QStringLiteral("/" TIRLU_INSTALLED_HOST));
  EXPECT_TRUE(QFileInfo(host).isExecutable());

  // Taking it away removes every file it put in place, and its own folders.
  QFile list(dir.filePath(QStringLiteral("installed.txt")));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  for (const QString& file : files) list.write((root + u'/' + file + u'\n').toUtf8());
  list.close();
  const Ran removed = run(QStringLiteral(TIRLU_CMAKE),
                          {"-DMANIFEST=" + list.fileName(), "-P", kSource + QStringLiteral("/dist/Uninstall.cmake")});
  EXPECT_EQ(removed.exitCode, 0) << removed.output.toStdString();
  QStringList left;
  for (QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString path = QDir(root).relativeFilePath(it.next());
    if (!QFileInfo(root + u'/' + path).isDir() || path.contains(QStringLiteral("tirlu"), Qt::CaseInsensitive)) {
      left << path;
    }
  }
  EXPECT_EQ(left, QStringList());
}

TEST(Install, ThePackageHoldsWhatTheInstallPutsInPlaceAndNamesItsLibraries) {
  QTemporaryDir dir;
  const QStringList files = install(dir.filePath(QStringLiteral("root")), QStringLiteral("/usr"));
  const Ran made = run(QStringLiteral(TIRLU_CPACK),
                       {"--config", kBuild + QStringLiteral("/CPackConfig.cmake"), "-B", dir.filePath("package")});
  ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
  const QStringList debs = QDir(dir.filePath(QStringLiteral("package"))).entryList({QStringLiteral("tirlu_*.deb")});
  ASSERT_EQ(debs.size(), 1);
  const QString deb = dir.filePath(QStringLiteral("package/")) + debs[0];

  const Ran contents = run(QStringLiteral("dpkg-deb"), {"--contents", deb});
  ASSERT_EQ(contents.exitCode, 0) << contents.output.toStdString();
  QStringList packed;
  for (const QString& line : contents.output.split(u'\n', Qt::SkipEmptyParts)) {
    if (line.startsWith(u'd')) continue;
    packed << line.section(QStringLiteral(" ./"), 1);
  }
  packed.sort();
  EXPECT_EQ(packed, files);

  // Unpacked into a root of its own, the package tells every user's
  // browsers where its helper is.
  const QString unpacked = dir.filePath(QStringLiteral("unpacked"));
  const Ran unpack = run(QStringLiteral("dpkg-deb"), {"--extract", deb, unpacked});
  ASSERT_EQ(unpack.exitCode, 0) << unpack.output.toStdString();
  expectSystemManifestsNaming(unpacked, QStringLiteral("/usr/" TIRLU_INSTALLED_HOST));
  EXPECT_TRUE(QFileInfo(unpacked + QStringLiteral("/usr/" TIRLU_INSTALLED_HOST)).isExecutable());
  // What it puts in /etc is the administrator's to change, and stays until
  // a purge: dpkg knows it as configuration.
  const Ran control = run(QStringLiteral("dpkg-deb"), {"--control", deb, dir.filePath(QStringLiteral("control"))});
  ASSERT_EQ(control.exitCode, 0) << control.output.toStdString();
  QStringList inEtc = packed.filter(QRegularExpression(QStringLiteral("^etc/")));
  inEtc.replaceInStrings(QRegularExpression(QStringLiteral("^")), QStringLiteral("/"));
  EXPECT_EQ(read(dir.filePath(QStringLiteral("control/conffiles"))).split(u'\n', Qt::SkipEmptyParts), inEtc);
  // No maintainer script: the private libraries need no ldconfig.
  for (const char* script : {"postinst", "postrm", "preinst", "prerm"}) {
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("control/")) + QLatin1String(script))) << script;
  }

  // Debian's own checker finds neither an error nor a warning.
  const Ran lintian = run(QStringLiteral("lintian"), {"--fail-on", "error,warning", deb});
  EXPECT_EQ(lintian.exitCode, 0) << lintian.output.toStdString();
  const QStringList complaints =
      lintian.output.split(u'\n').filter(QRegularExpression(QStringLiteral("^[EW]: ")));
  EXPECT_EQ(complaints, QStringList()) << lintian.output.toStdString();

  const Ran depends = run(QStringLiteral("dpkg-deb"), {"--field", deb, "Depends"});
  ASSERT_EQ(depends.exitCode, 0) << depends.output.toStdString();
  for (const char* library : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libqt6dbus6",
                              "libqt6multimedia6", "libtesseract5", "libsodium23", "libxcb1", "libwayland-client0",
                              "libc6", "libstdc++6", "fonts-inter", "tesseract-ocr-eng"}) {
    const QString name = QRegularExpression::escape(QString::fromLatin1(library));
    EXPECT_TRUE(depends.output.contains(QRegularExpression(QStringLiteral("(^|, )%1( |,|$)").arg(name))))
        << library << " in " << depends.output.toStdString();
  }
}

// The manual page tells of every variable the README's table has, and of
// no other.
TEST(Install, TheManualPageNamesTheVariablesOfTheReadme) {
  const QRegularExpression variable(QStringLiteral("VAMSU_[A-Z_]+"));
  QSet<QString> inReadme;
  for (const QString& line : read(kSource + QStringLiteral("/README.md")).split(u'\n')) {
    if (line.startsWith(QStringLiteral("| `VAMSU_"))) inReadme << variable.match(line).captured();
  }
  ASSERT_FALSE(inReadme.isEmpty());
  QSet<QString> inPage;
  const QString page = read(kBuild + QStringLiteral("/dist/doc/TIRLU.1"));
  for (auto it = variable.globalMatch(page.section(QStringLiteral(".SH ENVIRONMENT"), 1).section(QStringLiteral(".SH "), 0, 0));
       it.hasNext();) {
    inPage << it.next().captured();
  }
  EXPECT_EQ(inPage, inReadme);
}

// The files below a folder, each with its time and contents, to tell which
// changed.
QMap<QString, QPair<QDateTime, QByteArray>> filesBelow(const QString& folder) {
  QMap<QString, QPair<QDateTime, QByteArray>> files;
  for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    files.insert(file.fileName(), {QFileInfo(file).lastModified(),
                                   QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)});
  }
  return files;
}

// Installs run side by side (a package is made while another install runs),
// so nothing an install writes for its own destination may stay in the
// build, where an install for another destination would write over it.
TEST(Install, LeavesTheBuildAsItWasSoInstallsCanRunSideBySide) {
  QTemporaryDir dir;
  const QString dist = kBuild + QStringLiteral("/dist");
  const auto before = filesBelow(dist);
  // A prefix no install used before, so whatever depends on it is new.
  install(dir.filePath(QStringLiteral("root")), QStringLiteral("/opt/") + QFileInfo(dir.path()).fileName());
  const auto after = filesBelow(dist);
  QStringList changed;
  for (auto it = after.begin(); it != after.end(); ++it) {
    if (before.value(it.key()) != it.value()) changed << it.key();
  }
  EXPECT_TRUE(changed.isEmpty()) << changed.join(u' ').toStdString();
}

// An install for one user (into the home) puts nothing outside its prefix:
// TIRLU writes that user's manifests itself.
TEST(Install, AnInstallForOneUserPutsNothingOutsideItsPrefix) {
  QTemporaryDir dir;
  const QStringList files = install(dir.filePath(QStringLiteral("root")), QStringLiteral("/home/pupil/.local"));
  ASSERT_FALSE(files.isEmpty());
  EXPECT_EQ(files.filter(QRegularExpression(QStringLiteral("^home/pupil/\\.local/"))), files);
}

TEST(Install, ARunFromTheBuildNamesTheBuildsOwnFiles) {
  const User user;
  EXPECT_EQ(user.hostNamedBy(QStringLiteral(TIRLU_BINARY)), QStringLiteral(TIRLU_BUILD_HOST));
}

}  // namespace
}  // namespace vamsu
