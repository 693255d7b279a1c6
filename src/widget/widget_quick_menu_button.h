#pragma once

#include "ui_kit/painted_button.h"
#include "widget/widget_menu_commands.h"

#include <functional>

namespace halvane {

class WidgetSettings;

// The album card's round "…" button: a dark translucent 26-pixel disc with a
// thin white ring that pops the quick menu (the widget menu with the style
// choice first and the layer choice in every style) under itself. Its soft
// shadow is painted by the card behind it (`paintShadow`). `setOpacity`
// fades it with the card's hover.
class WidgetQuickMenuButton final : public PaintedButton {
    Q_OBJECT
public:
    static constexpr int kSide = 26;
    static inline const QString kToolTip = QStringLiteral("打开快捷菜单（双击封面可翻转看歌词）");

    WidgetQuickMenuButton(WidgetSettings& settings, std::function<void()> onFlipCard, QWidget* parent = nullptr);

    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    // The entries the menu shows now.
    QList<WidgetMenuEntry> menuItems() const;
    WidgetMenuCommands& commands() { return m_commands; }

    // The button's shadow, for a painter in the parent's coordinates.
    static void paintShadow(QPainter& painter, const QRectF& buttonRect, double opacity);

Q_SIGNALS:
    // The menu closed (after running the chosen entry, if any).
    void menuClosed();

protected:
    void paintButton(QPainter& painter, const QRectF& bounds, State state) override;

private:
    void popMenu();

    WidgetSettings& m_settings;
    WidgetMenuCommands m_commands;
    double m_opacity = 1;
};

} // namespace halvane
