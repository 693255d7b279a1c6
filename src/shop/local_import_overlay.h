#pragma once

#include "ui_kit/animated_value.h"
#include "ui_kit/clocked_ease.h"

#include <QRectF>
#include <QWidget>

namespace halvane {

class RecordLibraryStore;
class WidgetSettings;

// The card over the shop while the store imports local music folders: the
// window dimmed, a title, the phase, a progress bar with counts and
// percentage, the file being read and a "取消导入" button that calls the
// store's cancelLocalImport. It covers its parent, swallows the mouse, and
// shows and hides itself (scale 0.96 and fade) as the import starts and
// ends. Progress may arrive per file: reads are coalesced into one per
// event-loop turn and the bar's fill eases from where it stands to each new
// fraction in 0.18 s of clock time, however slowly frames come.
class LocalImportOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCardWidth = 396;
    static constexpr double kCardPadding = 22;
    static constexpr double kCardSpacing = 16;
    static constexpr double kBarHeight = 6;
    static constexpr double kFillSeconds = 0.18;
    static constexpr double kPresenceSeconds = 0.2;

    LocalImportOverlay(RecordLibraryStore& store, WidgetSettings& settings, QWidget* parent = nullptr);

    // Where the parts of the card go in a widget of the current size.
    struct Layout {
        QRectF card;
        QRectF icon;
        QRectF title;
        QRectF phase;
        QRectF bar;
        QRectF counts;
        QRectF fileLine;      // empty when no file is shown
        QRectF cancelButton;
    };
    Layout layout() const;

    // Whether the store is importing on the local source (the overlay's goal).
    bool isWanted() const;
    // The fill the bar is heading for (0…1) and the fill drawn now.
    double targetFraction() const { return m_fill.target(); }
    double drawnFraction() const { return m_fill.value(); }
    // How many progress reads ran (coalescing shows in tests).
    int progressReads() const { return m_progressReads; }

    // Reads the store now (otherwise done once per event-loop turn).
    void readProgressNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scheduleRead();
    void followStore();
    void paintCard(QPainter& painter, const Layout& parts) const;
    void paintBar(QPainter& painter, const QRectF& bar) const;
    void paintCounts(QPainter& painter, const QRectF& row) const;
    double cardHeight() const;

    RecordLibraryStore& m_store;
    WidgetSettings& m_settings;
    ClockedEase m_fill;   // timed by the clock: keeps the percentage's pace
    AnimatedValue m_presence;
    bool m_readPending = false;
    bool m_wasWanted = false;
    bool m_cancelPressed = false;
    int m_progressReads = 0;
};

} // namespace halvane
