#include "app/file_dialog_folder_picker.h"

#include "platform/native_path.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace halvane {

QList<QString> FileDialogFolderPicker::pickFolders(const Texts& texts)
{
    QFileDialog dialog(nullptr, texts.title);
    // The platform dialogs take one folder at a time; Qt's own takes several.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::ReadOnly);   // no "new folder"
    dialog.setFileMode(QFileDialog::Directory);
    // Not the process's working folder: where a user's music usually is.
    dialog.setDirectory(QDir::homePath());
    dialog.setLabelText(QFileDialog::Accept, texts.confirmLabel);
    for (auto* view : dialog.findChildren<QAbstractItemView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* message = new QLabel(texts.message, &dialog);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Addresses rather than file names: they keep a name's bytes where the
    // dialog has them.
    QList<QString> chosen;
    for (const QUrl& folder : dialog.selectedUrls()) {
        if (QString path = NativePath::fromFileUrl(folder); !path.isEmpty())
            chosen.append(path);
    }
    return chosen;
}

} // namespace halvane
