#pragma once

#include <QWidget>

namespace halvane {

class WidgetHoverState;
class WidgetPlaybackControls;
class WidgetSettings;

// The widget panel's root view: for now a plain card with the playing title,
// sized by the size setting, that turns over on "Spindara.toggleCardFlip".
class WidgetRootView final : public QWidget {
    Q_OBJECT
public:
    // Transparent margin around the card.
    static constexpr int kCardMargin = 10;
    static constexpr double kCardRadius = 18;

    WidgetRootView(WidgetPlaybackControls& music, WidgetSettings& settings, WidgetHoverState& hoverState,
                   QWidget* parent = nullptr);

    bool isCardFlipped() const { return m_isFlipped; }

    // The fitting size for the size setting ("S", "M", "L").
    QSize sizeHint() const override;

    // The painted card, in this view's coordinates: the part that takes clicks.
    QRegion inputRegion() const;

    // Re-reads the playing title.
    void refresh();

Q_SIGNALS:
    void cardFlipped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WidgetPlaybackControls& m_music;
    WidgetSettings& m_settings;
    WidgetHoverState& m_hoverState;
    bool m_isFlipped = false;
    QString m_title;
};

} // namespace halvane
