#include "platform/app_paths.h"
#include "platform/preferences.h"

#include "support/temp_home.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

QByteArray preferencesBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PreferencesTest, ALinkInTheFilesPlaceIsReplacedByACopyAndItsTargetIsNeverWritten)
{
    test::TempHome home;
    const QString path = AppPaths::preferencesFile();
    const QString target = home.path() + QStringLiteral("/elsewhere.conf");
    const QByteArray targetContent = "[General]\nkept=1\n";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(targetContent);
    }
    ASSERT_TRUE(QFile::link(target, path));

    {
        const std::unique_ptr<QSettings> settings = Preferences::open();
        // What the target held is still there.
        EXPECT_EQ(settings->value(QStringLiteral("kept")).toInt(), 1);
        settings->setValue(QStringLiteral("added"), 2);
        settings->sync();
        EXPECT_EQ(settings->status(), QSettings::NoError);
    }
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(preferencesBytes(target), targetContent);
    EXPECT_TRUE(preferencesBytes(path).contains("added=2"));
    EXPECT_TRUE(preferencesBytes(path).contains("kept=1"));

    // A link to nothing readable gives empty preferences in a file of their own.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/missing.conf"), path));
    {
        const std::unique_ptr<QSettings> settings = Preferences::open();
        EXPECT_FALSE(settings->contains(QStringLiteral("kept")));
        settings->setValue(QStringLiteral("added"), 3);
    }
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/missing.conf")));
    EXPECT_TRUE(preferencesBytes(path).contains("added=3"));
}
