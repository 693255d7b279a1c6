#pragma once

#include <QObject>

namespace halvane {

// Whether the pointer is over the widget panel: written by the panel's
// hosting view, read by the widget root view.
class WidgetHoverState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isHovered READ isHovered WRITE setHovered NOTIFY isHoveredChanged)

public:
    explicit WidgetHoverState(QObject* parent = nullptr) : QObject(parent) {}

    bool isHovered() const { return m_isHovered; }
    void setHovered(bool hovered)
    {
        if (m_isHovered == hovered)
            return;
        m_isHovered = hovered;
        Q_EMIT isHoveredChanged();
    }

Q_SIGNALS:
    void isHoveredChanged();

private:
    bool m_isHovered = false;
};

} // namespace halvane
