#pragma once

class QCoreApplication;

namespace halvane {

// Qt's own texts (the buttons and labels of its standard dialogs, the file
// dialog's type column included) in Chinese, like the rest of the
// application, whatever the system's locale.
namespace QtTranslations {

// Loads Qt's Simplified Chinese catalogue from Qt's translations folder and
// installs it on `app` (which then owns it); false when it is not installed.
bool install(QCoreApplication& app);

} // namespace QtTranslations

} // namespace halvane
