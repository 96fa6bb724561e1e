// The user's GNOME Shell extension folder becomes a link to the extension
// among the running TIRLU's own files.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/desktop/WindowControls.h"

namespace vamsu {
namespace {

class GnomeExtensionLink : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const QString& copy : {installed(), built()}) {
      ASSERT_TRUE(QDir().mkpath(copy));
      write(copy + QStringLiteral("/metadata.json"), "{}");
      write(copy + QStringLiteral("/extension.js"), "// the extension");
    }
  }

  static void write(const QString& path, const QByteArray& text) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
  }

  QString installed() const { return dir_.filePath(QStringLiteral("usr/share/gnome-shell/extensions/tirlu@vamsu.nl")); }
  QString built() const { return dir_.filePath(QStringLiteral("build/share/gnome-shell/extensions/tirlu@vamsu.nl")); }
  QString dataHome() const { return dir_.filePath(QStringLiteral("home/.local/share")); }
  QString link() const { return dataHome() + QStringLiteral("/gnome-shell/extensions/tirlu@vamsu.nl"); }
  QString target() const { return QFileInfo(link()).symLinkTarget(); }

  QTemporaryDir dir_;
};

TEST_F(GnomeExtensionLink, PointsAtTheRunningCopyAndFollowsItWhenAnotherRuns) {
  ASSERT_TRUE(installGnomeExtension(dataHome(), installed()));
  EXPECT_EQ(target(), installed());
  EXPECT_TRUE(QFileInfo::exists(link() + QStringLiteral("/metadata.json")));
  ASSERT_TRUE(installGnomeExtension(dataHome(), installed()));
  EXPECT_EQ(target(), installed());

  // A build run takes it over, and so does the install again.
  ASSERT_TRUE(installGnomeExtension(dataHome(), built()));
  EXPECT_EQ(target(), built());
  ASSERT_TRUE(QDir(dir_.filePath(QStringLiteral("build"))).removeRecursively());
  ASSERT_TRUE(installGnomeExtension(dataHome(), installed()));
  EXPECT_EQ(target(), installed());
  EXPECT_FALSE(QFileInfo::exists(link() + QStringLiteral(".nieuw")));
}

// make install PREFIX=~/.local puts the extension into the user's own
// folder, and an earlier TIRLU wrote a copy there: either stays as it is,
// also for a run from a build.
TEST_F(GnomeExtensionLink, AFolderOfItsOwnThereIsLeftAsItIs) {
  ASSERT_TRUE(QDir().mkpath(link()));
  write(link() + QStringLiteral("/metadata.json"), "{}");
  write(link() + QStringLiteral("/extension.js"), "// installed");
  EXPECT_TRUE(installGnomeExtension(dataHome(), link()));
  EXPECT_TRUE(installGnomeExtension(dataHome(), built()));
  EXPECT_FALSE(QFileInfo(link()).isSymLink());
  QFile kept(link() + QStringLiteral("/extension.js"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "// installed");

  ASSERT_TRUE(QFile::remove(link() + QStringLiteral("/metadata.json")));
  EXPECT_FALSE(installGnomeExtension(dataHome(), built())) << "no extension for the shell there";
}

TEST_F(GnomeExtensionLink, NothingIsLinkedToAFolderWithoutTheExtension) {
  EXPECT_FALSE(installGnomeExtension(dataHome(), dir_.filePath(QStringLiteral("nowhere"))));
  EXPECT_FALSE(QFileInfo(link()).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(link()));
}

}  // namespace
}  // namespace vamsu
