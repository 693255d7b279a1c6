#include "app/file_dialog_folder_picker.h"
#include "app/qt_translations.h"

#include "support/temp_home.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace halvane;

TEST(FileDialogFolderPickerTest, OpensInTheHomeFolderWithQtsOwnTextsInChinese)
{
    test::TempHome home;
    ASSERT_TRUE(QtTranslations::install(*qApp)) << "Qt's Chinese translations are not installed";
    QString folder;
    QString cancel;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        folder = dialog->directory().absolutePath();
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            if (QPushButton* button = buttons->button(QDialogButtonBox::Cancel))
                cancel = button->text();
        dialog->reject();
    });
    FileDialogFolderPicker picker;
    EXPECT_TRUE(picker.pickFolders({QStringLiteral("选择音乐文件夹"), QString(), QStringLiteral("添加")}).isEmpty());
    EXPECT_EQ(folder, QDir::homePath());
    EXPECT_EQ(cancel, QStringLiteral("取消"));

    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}
