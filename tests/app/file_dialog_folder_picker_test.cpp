/*
 * Each test drives a real modal folder dialog from inside. A zero-delay timer is queued before
 * pickFolders is called, so it fires in the dialog's own event loop, finds the active modal
 * widget, reads or steers it and closes it, which lets pickFolders return. The temporary home
 * comes first, because the folders are made and looked up through QDir::home.
 */
#include "app/file_dialog_folder_picker.h"
#include "app/qt_translations.h"

#include "support/temp_home.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace halvane;

TEST(FileDialogFolderPickerTest, OpensInTheHomeFolderWithQtsOwnTextsInChinese)
{
    test::TempHome home;
    ASSERT_TRUE(QtTranslations::install(*qApp)) << "Qt's Chinese translations are not installed";
    ASSERT_TRUE(QDir::home().mkpath(QStringLiteral("Music")));
    QString folder;
    QString cancel;
    QString folderType;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        folder = dialog->directory().absolutePath();
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            if (QPushButton* button = buttons->button(QDialogButtonBox::Cancel))
                cancel = button->text();
        // The type column of the listed folder, once the model has read it.
        if (auto* model = dialog->findChild<QFileSystemModel*>()) {
            const QModelIndex music = model->index(QDir::home().filePath(QStringLiteral("Music")), 2);
            // QFileSystemModel gathers file details on another thread, so the type can be empty at
            // first. qWait keeps events running so the answer can arrive, for at most 500 rounds
            // of 10 ms, about 5 seconds.
            for (int i = 0; i < 500 && folderType.isEmpty(); ++i) {
                folderType = model->data(music).toString();
                if (folderType.isEmpty())
                    QTest::qWait(10);
            }
        }
        // Rejecting is what makes the empty result below the expected one.
        dialog->reject();
    });
    FileDialogFolderPicker picker;
    EXPECT_TRUE(picker.pickFolders({QStringLiteral("选择音乐文件夹"), QString(), QStringLiteral("添加")}).isEmpty());
    EXPECT_EQ(folder, QDir::homePath());
    EXPECT_EQ(cancel, QStringLiteral("取消"));
    EXPECT_EQ(folderType, QStringLiteral("文件夹"));

    // Translators belong to the whole application, so they are taken out again before later tests
    // read Qt's texts.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// What the dialog confirms comes back as the folders' path texts.
TEST(FileDialogFolderPickerTest, ConfirmedFoldersComeBackAsTheirPaths)
{
    test::TempHome home;
    const QString folder = QDir::home().filePath(QStringLiteral("Music/café 雨"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->setDirectory(QDir::home().filePath(QStringLiteral("Music")));
        dialog->selectFile(folder);
        // QFileDialog declares accept as protected, so it is invoked by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    FileDialogFolderPicker picker;
    EXPECT_EQ(picker.pickFolders({QStringLiteral("选择音乐文件夹"), QString(), QStringLiteral("添加")}),
              QList<QString>{folder});
}
