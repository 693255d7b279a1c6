#include "app/settings_window.h"

#include "ui_kit/blur_backdrop.h"
#include "ui_kit/window_centering.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace halvane {

SettingsWindow::SettingsWindow(SettingsView::Dependencies dependencies, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Halvane 系统设置"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new SettingsView(std::move(dependencies));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view sizes itself (its layout is fixed-size); the area only shows it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll);
    // The view grows and shrinks with the labs group and the folder list.
    m_view->installEventFilter(this);
    // Over a blurred desktop where the window manager offers it, else plain.
    new BlurBackdrop(*this, {m_scroll->viewport(), m_view});
    connect(m_view, &SettingsView::toastShown, this, &SettingsWindow::keepFooterInView);
    fitToScreen();
}

void SettingsWindow::keepFooterInView()
{
    // The view's fixed-size layout resizes it now, which refits this window
    // (see eventFilter); then this window's own layout sizes the scroll area.
    m_view->layout()->activate();
    layout()->activate();
    m_scroll->ensureWidgetVisible(m_view->footer(), 0, 0);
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
    const Fit fitted = fit(m_view->size(), m_scroll->verticalScrollBar()->sizeHint().width(), frameMargins(),
                           availableArea(), pos());
    setFixedSize(fitted.size);
    if ((move || isVisible()) && fitted.origin != pos())
        QWidget::move(fitted.origin);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        fitToScreen();
    return QWidget::eventFilter(watched, event);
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
