#include "platform/app_paths.h"
#include "platform/preferences.h"

#include "support/temp_home.h"
#include "support/unreadable_file_cases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>


#include <unistd.h>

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

// A FIFO, a folder or a file without read permission in the file's place:
// the look before the lock neither opens nor moves it; the store of the run
// keeps it aside, whole, and saves to a new file.
TEST(PreferencesTest, AFileThatCannotBeReadIsNeverOpenedAndIsKeptAsideForANewOne)
{
    const QByteArray content = "[General]\nsd.theme=vinyl\n";
    for (const test::UnreadableFileCase& c : test::unreadableFileCases(content)) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const QString path = AppPaths::preferencesFile();
        const QString folder = QFileInfo(path).path();
        QDir().mkpath(folder);
        if (!c.prepare(path))
            continue;
        EXPECT_FALSE(Preferences::openForReading());
        EXPECT_TRUE(c.intact(path));
        {
            const std::unique_ptr<QSettings> settings = Preferences::open();
            EXPECT_FALSE(settings->contains(QStringLiteral("sd.theme")));
            settings->setValue(QStringLiteral("added"), 4);
            settings->sync();
            EXPECT_EQ(settings->status(), QSettings::NoError);
        }
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_TRUE(preferencesBytes(path).contains("added=4"));
        const QStringList kept = QDir(folder).entryList({QStringLiteral("Halvane.conf.unreadable-*")},
                                                        QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(c.intact(folder + u'/' + kept.first()));
        // A readable file is read before the lock as at any time.
        const std::unique_ptr<QSettings> readable = Preferences::openForReading();
        ASSERT_TRUE(readable);
        EXPECT_EQ(readable->value(QStringLiteral("added")).toInt(), 4);
    }
}
