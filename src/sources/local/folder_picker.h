#pragma once

#include <QList>
#include <QString>

namespace halvane {

// The modal dialog in which the user picks music folders. The application
// supplies one built on the widget toolkit; tests supply their own.
class FolderPicker {
public:
    struct Texts {
        QString title;
        QString message;
        QString confirmLabel;
    };

    virtual ~FolderPicker() = default;

    // Shows the dialog (folders only, several at once, no folder creation)
    // and returns the absolute paths the user confirmed as path texts (see
    // NativePath: every byte of a name kept), in the dialog's order; empty
    // when the user cancelled or confirmed nothing.
    virtual QList<QString> pickFolders(const Texts& texts) = 0;
};

} // namespace halvane
