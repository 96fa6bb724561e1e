#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/app/tree/shape/ShapeDump.h"
#include "app/data/tree/shape/TreeShape.h"

// The shapes of the fixed keys, dumped field by field, against the checked-in
// golden files. With TIRLU_UPDATE_GOLDEN=1 the test rewrites the files from
// the current code instead (review the diff before committing it).
namespace vamsu::app::tree {
namespace {

QString goldenPath(const QString& key) {
  const QString name = key.isEmpty() ? QStringLiteral("empty") : key;
  return QDir(QStringLiteral(TREE_GOLDEN_DIR)).filePath(name + QStringLiteral(".txt"));
}

TEST(ShapeGolden, FixedKeysMatchTheirDumps) {
  const bool update = qEnvironmentVariable("TIRLU_UPDATE_GOLDEN") == QLatin1String("1");
  for (const QString& key : {QStringLiteral("a"), QStringLiteral("abc"), QString(), QStringLiteral("vamsu-begin"),
                             QStringLiteral("tafelboom")}) {
    const auto shapes = TreeShape::buildAll({key});
    const std::string dump = testing::dumpShape(*shapes.front()) + testing::dumpDerived(*shapes.front());
    QFile file(goldenPath(key));
    if (update) {
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
      file.write(dump.data(), static_cast<qint64>(dump.size()));
      continue;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray expected = file.readAll();
    EXPECT_TRUE(expected.toStdString() == dump)
        << "the shape of \"" << key.toStdString() << "\" differs from " << file.fileName().toStdString()
        << "; rerun with TIRLU_UPDATE_GOLDEN=1 and diff the file to see how";
  }
}

}  // namespace
}  // namespace vamsu::app::tree
