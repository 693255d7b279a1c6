#include "app/settings_window.h"

#include "ui_kit/window_centering.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace halvane {

SettingsWindow::SettingsWindow(SettingsView::Dependencies dependencies, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Halvane 系统设置"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_view = new SettingsView(std::move(dependencies), this);
    layout->addWidget(m_view);
}

void SettingsWindow::present()
{
    if (!m_placed) {
        adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(centeredOrigin(screen->availableGeometry(), frameGeometry().size()));
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

} // namespace halvane
