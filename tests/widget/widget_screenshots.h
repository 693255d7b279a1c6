#pragma once

#include <QDir>
#include <QWidget>

namespace halvane::test {

// Writes the widget's picture as <name>.png into the folder named by
// HALVANE_SCREENSHOT_DIR; does nothing when the variable is unset.
inline void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("HALVANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace halvane::test
