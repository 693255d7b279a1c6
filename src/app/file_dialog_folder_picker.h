#pragma once

#include "sources/local/folder_picker.h"

namespace halvane {

// The folder dialog of the application: Qt's own file dialog in folder mode,
// with several folders selectable at once and no folder creation.
class FileDialogFolderPicker final : public FolderPicker {
public:
    QList<QString> pickFolders(const Texts& texts) override;
};

} // namespace halvane
