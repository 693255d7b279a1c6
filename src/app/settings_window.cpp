#include "app/settings_window.h"

#include "ui_kit/blur_backdrop.h"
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
    m_view = new SettingsView(std::move(dependencies));
    layout->addWidget(m_view);
    // The view's height follows the labs group, the folder list and the toast.
    connect(m_view, &SettingsView::contentHeightChanged, this, [this] { fitToScreen(); });
    // Over a blurred desktop where the window manager offers it, else plain
    // (the view's scroll area already leaves its background to the window).
    new BlurBackdrop(*this, {m_view});
    fitToScreen();
}

QRect SettingsWindow::availableArea() const
{
    QScreen* screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins SettingsWindow::frameMargins() const
{
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                     frame.bottom() - inner.bottom());
    // Before the window system has framed the window, keep room for a title bar.
    if (!isVisible() && margins.top() == 0)
        margins.setTop(kAssumedTitleBarHeight);
    return margins;
}

SettingsWindow::Fit SettingsWindow::fit(const QSize& content, int scrollBarWidth, const QMargins& frame,
                                        const QRect& available, const QPoint& origin)
{
    if (available.isEmpty())
        return {origin, content, false};
    const int maxHeight = qMax(1, available.height() - frame.top() - frame.bottom());
    const bool scrolls = content.height() > maxHeight;
    const QSize size(content.width() + (scrolls ? scrollBarWidth : 0), qMin(content.height(), maxHeight));
    const QSize outer = size.grownBy(frame);
    const int x = qBound(available.left(), origin.x(), qMax(available.left(), available.right() + 1 - outer.width()));
    const int y = qBound(available.top(), origin.y(), qMax(available.top(), available.bottom() + 1 - outer.height()));
    return {QPoint(x, y), size, scrolls};
}

void SettingsWindow::fitToScreen(bool move)
{
    const Fit fitted = fit(m_view->sizeHint(), m_view->scrollBarWidth(), frameMargins(), availableArea(), pos());
    setFixedSize(fitted.size);
    if ((move || isVisible()) && fitted.origin != pos())
        QWidget::move(fitted.origin);
}

void SettingsWindow::present()
{
    fitToScreen();
    if (!m_placed) {
        const QRect available = availableArea();
        if (!available.isEmpty())
            move(centeredOrigin(available, size().grownBy(frameMargins())));
        m_placed = true;
    }
    show();
    // Now that the window system has framed it: within the screen, frame included.
    fitToScreen(true);
    raise();
    activateWindow();
}

} // namespace halvane
